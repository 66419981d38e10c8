#ifndef KA_DB_SORTED_ENTITIES_ITERATOR_H
#define KA_DB_SORTED_ENTITIES_ITERATOR_H

#include "KaDbObjectIterator.h"
#include "KaDbSortentsTable.h"

#include <cstddef>

// The walk over a block's entities in the order of its draw-order table. It holds the table; when the
// order changes under it (a move, a swap, a rebuilt list) the walk ends rather than read a list that is
// no longer the one it started on.
class KA_EXPORT KaDbSortedEntitiesIterator : public KaDbObjectIterator
{
public:
  static KaDbObjectIteratorPtr createObject(const KaDbSortentsTable* pTable, const KaDbObjectId& blockId, bool forward,
                                            bool skipErased);
  KaDbSortedEntitiesIterator(const KaDbSortentsTable* pTable, bool forward, bool skipErased);

  void start(bool forward = true, bool skipErased = true) override;
  bool done() const override;
  KaDbObjectId objectId() const override;
  KaDbObjectPtr entity(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedEntity = false) override;
  void step(bool forward = true, bool skipErased = true) override;
  bool seek(const KaDbObjectId& id) override;
  bool seek(const KaDbObject* pEntity) override;

private:
  void skip(bool forward, bool skipErased);
  bool stale() const;

  KaDbSortentsTablePtr m_pTable;
  std::ptrdiff_t m_at = 0;
  KaUInt64 m_changes = 0;
  bool m_forward = true;
  bool m_skipErased = true;
};

#endif
