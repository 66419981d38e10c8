#ifndef KA_PWD_CACHE_IMPL_H
#define KA_PWD_CACHE_IMPL_H

#include "KaArray.h"
#include "KaPwdCache.h"

// The password cache of a host services object: the passwords in the order of adding. Every copy the
// cache drops (at its end, or when its array grows) is overwritten before its memory is freed.
class KA_EXPORT KaPwdCacheImpl : public KaPwdCache
{
public:
  KaPwdCacheImpl() = default;
  ~KaPwdCacheImpl() override;
  KaPwdCacheImpl(const KaPwdCacheImpl&) = delete;
  KaPwdCacheImpl& operator=(const KaPwdCacheImpl&) = delete;

  static KaPwdCachePtr createObject();

  void add(const KaString& password) override;
  // The iterator reads the live array: passwords added later become visible to it.
  KaPwdIteratorPtr newIterator() override;

  const KaArray<KaString>& passwords() const { return m_passwords; }

  // Overwrites the characters of the text in place with zeros; the length stays.
  static void wipe(KaString& text);

private:
  void wipeAll();

  KaArray<KaString> m_passwords;
};

#endif
