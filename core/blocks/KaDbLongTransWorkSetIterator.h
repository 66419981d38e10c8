#ifndef KA_DB_LONG_TRANS_WORK_SET_ITERATOR_H
#define KA_DB_LONG_TRANS_WORK_SET_ITERATOR_H

#include "KaDbObjectId.h"
#include "KaRxMembers.h"

// Walks a long transaction's work set in object-id order; primary entries not removed unless asked for more.
class KA_EXPORT KaDbLongTransWorkSetIterator : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbLongTransWorkSetIterator);

  virtual void start(bool includeRemoved = false, bool includeSecondary = false) = 0;
  virtual bool done() = 0;
  virtual void step() = 0;
  // Null at the end.
  virtual KaDbObjectId objectId() const = 0;
  virtual bool curObjectIsErased() const = 0;
  virtual bool curObjectIsRemoved() const = 0;
  virtual bool curObjectIsPrimary() const = 0;
};

using KaDbLongTransWorkSetIteratorPtr = KaSmartPtr<KaDbLongTransWorkSetIterator>;

#endif
