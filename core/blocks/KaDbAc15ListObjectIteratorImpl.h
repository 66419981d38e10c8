#ifndef KA_DB_AC15_LIST_OBJECT_ITERATOR_IMPL_H
#define KA_DB_AC15_LIST_OBJECT_ITERATOR_IMPL_H

#include "KaDbObjectIterator.h"

#include <unordered_set>

// The walk over an entity list still in the linked form of old files: from the first (or last) id through
// the previous/next links the entities give. A link that leads back to an entity already visited ends
// the walk: damaged links may form a loop.
class KA_EXPORT KaDbAc15ListObjectIteratorImpl : public KaDbObjectIterator
{
public:
  static KaDbObjectIteratorPtr createObject(const KaDbObjectId& firstId, const KaDbObjectId& lastId);
  KaDbAc15ListObjectIteratorImpl(const KaDbObjectId& firstId, const KaDbObjectId& lastId);

  void start(bool atBeginning = true, bool skipErased = true) override;
  bool done() const override { return m_current.isNull(); }
  KaDbObjectId objectId() const override { return m_current; }
  KaDbObjectPtr entity(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedEntity = false) override;
  // The open error of an entry that does not open.
  void step(bool forward = true, bool skipErased = true) override;
  bool seek(const KaDbObjectId& id) override;
  bool seek(const KaDbObject* pEntity) override;

  // The link of id in the direction; null at the end, for an entity without links and for a revisit.
  static KaDbObjectId linkOf(const KaDbObjectId& id, bool forward);

private:
  void skipDeleted(bool forward);
  // Moves to the link of the current entry; a revisited id ends the walk.
  void moveOn(bool forward);

  KaDbObjectId m_current;
  KaDbObjectId m_firstId;
  KaDbObjectId m_lastId;
  std::unordered_set<const void*> m_visited;
};

#endif
