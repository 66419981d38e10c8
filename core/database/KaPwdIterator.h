#ifndef KA_PWD_ITERATOR_H
#define KA_PWD_ITERATOR_H

#include "KaRxObject.h"
#include "KaSmartPtr.h"
#include "KaString.h"

// Walks the passwords of a cache, in the order they were added.
class KA_EXPORT KaPwdIterator : public KaRxObject
{
public:
  virtual bool done() const = 0;
  virtual void next() = 0;
  // Copies the current password into the output; past the end the output is left as it was.
  virtual void get(KaString& password) const = 0;
};

using KaPwdIteratorPtr = KaSmartPtr<KaPwdIterator>;

#endif
