/*
 * Keeps, for one block, the list of entities changed since its indexes were last updated. A change
 * comes in through kadbRecordBlockChange, which passes it to kaDbAddChange when the block has both
 * an index and a list; a flag on the entity's stub keeps it from being listed twice. The index
 * update reads the list and then empties it with clear(). The cursor is part of the list, so two
 * walks of the same block at once would disturb each other.
 */
#include "KaDbBlockChangeIterator.h"
#include "KaDbBlockChangeIteratorImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbIndexFilterManager.h"
#include "KaDbIndexingMode.h"
#include "KaDbStub.h"

namespace
{
constexpr KaUInt8 kModified = 1;
constexpr KaUInt8 kErased = 2;
constexpr KaUInt8 kProcessed = 4;
} // namespace

void KaDbBlockChangeIteratorImpl::clear()
{
  // The marks must go before the ids are dropped: an id left marked would be turned away by
  // kaDbAddChange from then on.
  for (const KaDbObjectId& id : m_changed)
    if (KaDbStub* pStub = id)
      pStub->setFlags(kStubIndexChanged, false);
  m_changed.clear();
  m_updateData.m_ids.clear();
  m_cursor = 0;
}

void KaDbBlockChangeIterator::start()
{
  m_pImpl->m_cursor = 0;
}

bool KaDbBlockChangeIterator::done()
{
  return m_pImpl->m_cursor >= static_cast<int>(m_pImpl->m_changed.length());
}

// Call it only while done() is false, since the cursor indexes the array directly.
KaDbObjectId KaDbBlockChangeIterator::id() const
{
  return m_pImpl->m_changed.at(m_pImpl->m_cursor);
}

void KaDbBlockChangeIterator::next()
{
  ++m_pImpl->m_cursor;
}

void KaDbBlockChangeIterator::curIdInfo(KaDbObjectId& id, KaUInt8& flags, KaUInt32& data) const
{
  id = this->id();
  data = KaDbIndexUpdateDataImpl::dataOf(id);
  flags = KaDbIndexUpdateDataImpl::flagsOf(id);
  // Stored flags of 3 are reported as 2; the flags kept for the id are not changed.
  if (flags & kErased)
    flags &= static_cast<KaUInt8>(~kModified);
}

void KaDbBlockChangeIterator::setCurIdInfo(KaUInt8 flags, KaUInt32 data)
{
  const KaDbObjectId current = id();
  KaDbIndexUpdateDataImpl::setFlagsOf(current, flags);
  KaDbIndexUpdateDataImpl::setDataOf(current, data);
}

KaDbIndexUpdateData* KaDbBlockChangeIterator::updateData() const
{
  KaDbIndexUpdateDataImpl& data = m_pImpl->m_updateData;
  // A list already filled is left alone, so ids recorded after the first call are not in it until
  // clear() has emptied it.
  if (data.m_ids.isEmpty())
    data.m_ids = m_pImpl->m_changed;
  return data.publicObject();
}

void KaDbBlockChangeIterator::clearProcessedFlags()
{
  for (const KaDbObjectId& id : m_pImpl->m_changed)
    if (KaDbStub* pStub = id)
      pStub->setFlags(kProcessed, false);
}

KaDbBlockChangeIterator* kaDbGetBlockChangeIterator(KaDbBlockTableRecord* pBlock, bool create)
{
  if (!pBlock)
    throw KaError(eNullObjectPointer);
  pBlock->assertReadEnabled();
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pBlock);
  if (!pImpl->m_changes)
  {
    KaDbDatabase* pDb = pBlock->database();
    // The mode is tested as a bit, so mode 3 also gets a list and mode 1 does not. A list that
    // exists is returned whatever the mode.
    if (!create || !pDb || (kadbIndexingMode(pDb) & 2) == 0)
      return nullptr;
    pImpl->m_changes = std::make_shared<KaDbBlockChangeIteratorImpl>();
  }
  return static_cast<KaDbBlockChangeIteratorImpl*>(pImpl->m_changes.get())->publicObject();
}

void kaDbAddChange(KaDbBlockChangeIterator* pChanges, const KaDbObjectId& id)
{
  KaDbBlockChangeIteratorImpl* pImpl = KaDbBlockChangeIteratorImpl::getImpl(pChanges);
  KaDbStub* pStub = id;
  if (!pImpl || !pStub || pStub->isSet(kStubIndexChanged))
    return;
  pImpl->m_changed.append(id);
  pStub->setFlags(kStubIndexChanged, true);
}

void kadbRecordBlockChange(KaDbBlockTableRecord* pBlock, const KaDbObjectId& id)
{
  if (!pBlock || KaDbIndexFilterManager::numIndexes(pBlock) == 0)
    return;
  if (KaDbBlockChangeIterator* pChanges = kaDbGetBlockChangeIterator(pBlock, false))
    kaDbAddChange(pChanges, id);
}

void kadbMakeModelSpaceChangeList(KaDbDatabase* pDb)
{
  KaDbBlockTableRecordPtr pModel =
      pDb ? KaDbBlockTableRecord::cast(pDb->getModelSpaceId().openObject(KaDb::kForRead).get()) : KaDbBlockTableRecordPtr();
  if (!pModel.isNull())
    kaDbGetBlockChangeIterator(pModel.get(), true);
}
