#ifndef KA_DB_OBJECT_ITERATOR_IMPL_H
#define KA_DB_OBJECT_ITERATOR_IMPL_H

#include "KaDbObjectIterator.h"

#include <cstddef>

class KaObjectContainer;

// The walk over an entity list of resident ids. It holds a reference on the list's owner, so the list
// lives as long as the walk; a list that shrinks under the walk ends it (done) instead of being read past
// its end.
class KA_EXPORT KaDbObjectIteratorImpl : public KaDbObjectIterator
{
public:
  // 20 for a null list.
  static KaDbObjectIteratorPtr createObject(const KaObjectContainer* pList, const KaDbObject* pOwner);
  KaDbObjectIteratorImpl(const KaObjectContainer* pList, const KaDbObject* pOwner);

  void start(bool atBeginning = true, bool skipErased = true) override;
  bool done() const override;
  KaDbObjectId objectId() const override;
  KaDbObjectPtr entity(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedEntity = false) override;
  void step(bool forward = true, bool skipErased = true) override;
  bool seek(const KaDbObjectId& id) override;
  bool seek(const KaDbObject* pEntity) override;

protected:
  virtual void skipDeleted(bool forward);
  std::size_t count() const;

  const KaObjectContainer* m_pList;
  KaDbObjectPtr m_pOwner;
  std::ptrdiff_t m_at = -1;
};

#endif
