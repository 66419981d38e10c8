#ifndef KA_DB_NON_DBRO_OBJECT_ITERATOR_IMPL_H
#define KA_DB_NON_DBRO_OBJECT_ITERATOR_IMPL_H

#include "KaDbObjectIteratorImpl.h"

// The walk over the entities of an owner that is in no database: the list holds the entities themselves.
class KA_EXPORT KaDbNonDBROObjectIteratorImpl : public KaDbObjectIteratorImpl
{
public:
  static KaDbObjectIteratorPtr createObject(const KaObjectContainer* pList, const KaDbObject* pOwner);
  using KaDbObjectIteratorImpl::KaDbObjectIteratorImpl;

  // 4: the entities have no ids yet.
  KaDbObjectId objectId() const override;
  // The listed entity itself; nothing is opened.
  KaDbObjectPtr entity(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedEntity = false) override;
  bool seek(const KaDbObject* pEntity) override;

protected:
  void skipDeleted(bool) override {}
};

#endif
