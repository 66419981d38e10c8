#ifndef KA_DB_BLOCK_CHANGE_ITERATOR_H
#define KA_DB_BLOCK_CHANGE_ITERATOR_H

#include "KaDbObjectId.h"

class KaDbBlockChangeIteratorImpl;
class KaDbBlockTableRecord;
class KaDbIndexUpdateData;

// The entities of a block changed since the last index update, in recording order.
class KA_EXPORT KaDbBlockChangeIterator
{
public:
  void start();
  bool done();
  KaDbObjectId id() const;
  void next();
  // The current id with its index flags (modified reported clear for an erased id) and data word.
  void curIdInfo(KaDbObjectId& id, KaUInt8& flags, KaUInt32& data) const;
  void setCurIdInfo(KaUInt8 flags, KaUInt32 data);
  // Takes the changed ids as its own id list when that is empty.
  KaDbIndexUpdateData* updateData() const;
  void clearProcessedFlags();

private:
  friend class KaDbBlockChangeIteratorImpl;
  explicit KaDbBlockChangeIterator(KaDbBlockChangeIteratorImpl* pImpl) : m_pImpl(pImpl) {}
  KaDbBlockChangeIterator(const KaDbBlockChangeIterator&) = delete;
  KaDbBlockChangeIterator& operator=(const KaDbBlockChangeIterator&) = delete;
  KaDbBlockChangeIteratorImpl* m_pImpl;
};

// The block's change list; made first when create is set and the drawing's indexing mode has 2. Null
// otherwise. It lives as long as the block record.
KA_EXPORT KaDbBlockChangeIterator* kaDbGetBlockChangeIterator(KaDbBlockTableRecord* pBlock, bool create);
// Lists the entity once until the next index update.
KA_EXPORT void kaDbAddChange(KaDbBlockChangeIterator* pChanges, const KaDbObjectId& id);
// What the blocks call for a changed entity: listed when the block has an index and a change list.
KA_EXPORT void kadbRecordBlockChange(KaDbBlockTableRecord* pBlock, const KaDbObjectId& id);
// What a load's end calls in indexing mode 2: model space gets its change list.
class KaDbDatabase;
KA_EXPORT void kadbMakeModelSpaceChangeList(KaDbDatabase* pDb);

#endif
