#ifndef KA_PWD_ITERATOR_IMPL_H
#define KA_PWD_ITERATOR_IMPL_H

#include "KaPwdIterator.h"

class KaPwdCacheImpl;

// A position in a cache's array. The iterator holds a reference to its cache, so the array it reads
// stays alive however long the iterator is kept.
class KA_EXPORT KaPwdIteratorImpl : public KaPwdIterator
{
public:
  explicit KaPwdIteratorImpl(KaPwdCacheImpl* pCache);
  ~KaPwdIteratorImpl() override;

  static KaPwdIteratorPtr createObject(KaPwdCacheImpl* pCache);

  bool done() const override;
  void next() override;
  void get(KaString& password) const override;

private:
  KaInt32 m_position = 0;
  KaSmartPtr<KaPwdCacheImpl> m_pCache;
};

#endif
