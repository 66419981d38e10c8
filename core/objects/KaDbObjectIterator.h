#ifndef KA_DB_OBJECT_ITERATOR_H
#define KA_DB_OBJECT_ITERATOR_H

#include "KaDbObject.h"

// Cursor over the entities a block or a complex entity owns, in the order of its entity list.
// Instances are reference counted (KaRxObjectImpl); the entity is answered as an object until the
// entity classes exist.
class KA_EXPORT KaDbObjectIterator : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbObjectIterator);

  virtual void start(bool atBeginning = true, bool skipErased = true) = 0;
  virtual bool done() const = 0;
  // The null id when done.
  virtual KaDbObjectId objectId() const = 0;
  // The current entity opened so; null when done or when it does not open.
  virtual KaDbObjectPtr entity(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedEntity = false) = 0;
  virtual void step(bool forward = true, bool skipErased = true) = 0;
  // Whether the iterator now stands on the entity.
  virtual bool seek(const KaDbObjectId& id) = 0;
  virtual bool seek(const KaDbObject* pEntity) = 0;
};

using KaDbObjectIteratorPtr = KaSmartPtr<KaDbObjectIterator>;

#endif
