#ifndef KA_DB_ENT_NEXT_IMPL_H
#define KA_DB_ENT_NEXT_IMPL_H

#include "KaDbObjectIterator.h"

class KaDbDatabase;
class KaEntityContainer;

// The database-wide entity walk over model space (M) and the current paper space (P). Entities with a
// handle below the database's walk mark (loaded with the drawing or there at the last layout switch)
// come first, block by block; those created since follow, both blocks merged in handle order. The
// sub-entities of a complex entity come right after it.
class KA_EXPORT KaDbEntNextImpl
{
public:
  class ContainerIterator;
  class ObjectIterator;

  // What the walk needs to know of an object's kind. The block and entity classes will answer these
  // with class tests; until then an entity is what its record says, and a block table record is an
  // object that is not an entity yet owns an entity list (complex entities, the only other owners of
  // one, are entities).
  static bool isEntity(const KaDbObject* pObject);
  static bool isBlockTableRecord(const KaDbObject* pObject);
  static KaEntityContainer* entContainer(const KaDbObject* pObject);

  // The walk over the database's own M and P; these fail as getModelSpaceId and getPaperSpaceId do.
  static KaDbObjectId getFirst(KaDbDatabase* pDb);
  static KaDbObjectId getNext(const KaDbObjectId& id, KaDbDatabase* pDb);
  static KaDbObjectId getLast(KaDbDatabase* pDb);
  // The same over the given blocks. A null block is an empty one; one that does not open throws.
  static KaDbObjectId getFirst(KaDbDatabase* pDb, const KaDbObjectId& msId, const KaDbObjectId& psId);
  static KaDbObjectId getNext(const KaDbObjectId& id, KaDbDatabase* pDb, const KaDbObjectId& msId,
                              const KaDbObjectId& psId);
  static KaDbObjectId getLast(KaDbDatabase* pDb, const KaDbObjectId& msId, const KaDbObjectId& psId);

  // The owner's next entity after id (its first for a null id); null when the owner does not open or
  // owns no entity list.
  static KaDbObjectId nextInContainer(const KaDbObjectId& ownerId, const KaDbObjectId& id);
  // The owner's last entity that is not erased; null when it has none.
  static KaDbObjectId lastInContainer(const KaDbObjectId& ownerId);
};

// One block's entities in list order through the list's walks (erased entries too when asked); it holds
// only ids and opens the block for each move, so it may outlive any opening of the block.
class KA_EXPORT KaDbEntNextImpl::ContainerIterator : public KaDbObjectIterator
{
public:
  // A null block gives an iterator that is always done.
  static KaDbObjectIteratorPtr create(const KaDbObjectId& blockId);
  explicit ContainerIterator(const KaDbObjectId& blockId) : m_blockId(blockId) {}

  void start(bool atBeginning = true, bool skipErased = true) override;
  bool done() const override { return m_current.isNull(); }
  KaDbObjectId objectId() const override { return m_current; }
  KaDbObjectPtr entity(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedEntity = false) override;
  void step(bool forward = true, bool skipErased = true) override;
  // An erased entity of the block is found by its owner: stepping from it goes on after it.
  bool seek(const KaDbObjectId& id) override;
  bool seek(const KaDbObject* pEntity) override;

private:
  KaDbObjectId next(const KaDbObjectId& id, bool skipErased) const;

  KaDbObjectId m_blockId;
  KaDbObjectId m_current;
};

// The newer entities (handle at or above the mark) of M and P together in ascending handle order,
// P's first on equal handles. It walks forward only.
class KA_EXPORT KaDbEntNextImpl::ObjectIterator : public KaDbObjectIterator
{
public:
  // Both blocks are opened safely for read: one that does not open fails here. Not yet started.
  static KaDbObjectIteratorPtr create(const KaDbObjectId& msId, const KaDbObjectId& psId, const KaDbHandle& mark,
                                      bool skipErased);
  ObjectIterator(const KaDbObjectId& msId, const KaDbObjectId& psId, const KaDbHandle& mark, bool skipErased);

  const KaDbHandle& mark() const { return m_mark; }

  void start(bool atBeginning = true, bool skipErased = true) override;
  bool done() const override;
  KaDbObjectId objectId() const override { return m_current; }
  KaDbObjectPtr entity(KaDb::OpenMode mode = KaDb::kForRead, bool openErasedEntity = false) override;
  void step(bool forward = true, bool skipErased = true) override;
  // Stands on the first entity of either block whose handle is not below id's; an erased id of
  // either block is a position of its own. Whether it stands on id.
  bool seek(const KaDbObjectId& id) override;
  bool seek(const KaDbObject* pEntity) override;

private:
  void chooseCurrent();

  KaDbHandle m_mark;
  KaDbObjectIteratorPtr m_pFirst;  // model space
  KaDbObjectIteratorPtr m_pSecond; // current paper space
  KaDbObjectId m_current;
  bool m_skipErased;
};

// The entity after id in the database's walk; the first one for a null id or one that is not valid;
// null at the end. 122 for a null database.
KA_EXPORT KaDbObjectId kadbEntNext(const KaDbObjectId& id, KaDbDatabase* pDb);
// The last entity of the walk, worked out anew when the recorded one is null or erased. 122 for a null
// database.
KA_EXPORT KaDbObjectId kadbEntLast(KaDbDatabase* pDb);
// Records id as the last entity of its database; 122 when the id has no database.
KA_EXPORT void kadbSetEntLast(const KaDbObjectId& id);

#endif
