#ifndef KA_PWD_CACHE_H
#define KA_PWD_CACHE_H

#include "KaPwdIterator.h"

// Passwords the file side may try on a protected drawing before asking the host.
// Passwords are never logged, printed or written anywhere.
class KA_EXPORT KaPwdCache : public KaRxObject
{
public:
  // Keeps a copy; a password added twice is kept twice.
  virtual void add(const KaString& password) = 0;
  virtual KaPwdIteratorPtr newIterator() = 0;
};

using KaPwdCachePtr = KaSmartPtr<KaPwdCache>;

#endif
