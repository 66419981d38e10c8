/*
 * Keeps two orders for the viewports of a sheet, both stored in its layout: the list that gives
 * each viewport its number, and the activity order that gives its status rank. A newly added
 * viewport enters both; orders that came with a file are rebuilt from the viewports' DXF values
 * or, for older drawings, from the VX table. The opposite direction writes the current sheet's
 * viewports and their activity chain back into VX records. Activating a sheet makes or revives its
 * overall viewport first, then brings the header in line with it and with the active viewport. A
 * static object at the end hooks these functions into the implementation classes, which reach them
 * through function pointers.
 */
#include "KaDbViewportLayoutLists.h"
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaDbViewportSceneObjects.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbLayout.h"
#include "KaDbLayoutImpl.h"
#include "KaDbObjectIterator.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbVXTable.h"
#include "KaDbVXTableImpl.h"
#include "KaDbVXTableRecord.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaError.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Gives null for a viewport whose owner is no block record, so callers must test the result. The
// layout is opened even when it is erased.
KaDbLayoutPtr openLayout(const KaDbViewport* pViewport, KaDb::OpenMode mode)
{
  const KaDbObjectId id = KaDbViewportImpl::layoutId(pViewport);
  return id.isNull() ? KaDbLayoutPtr() : KaDbLayout::cast(id.openObject(mode, true).get());
}

// The viewport itself when it is the one asked about: it may be open for write while it closes.
KaDbViewportPtr viewportOf(const KaDbObjectId& id)
{
  return KaDbViewport::cast(id.openObject(KaDb::kForRead, true).get());
}

// Does nothing when the id is null, already in front or not listed, so a viewport is never added
// here. The id must not refer to an element of the same list: the erase would shift another value
// into it before the insert reads it.
void moveToFront(std::vector<KaDbObjectId>& list, const KaDbObjectId& id)
{
  if (id.isNull() || list.empty() || list.front() == id)
    return;
  const auto at = std::find(list.begin(), list.end(), id);
  if (at == list.end())
    return;
  list.erase(at);
  list.insert(list.begin(), id);
}

// A failed lookup counts as having no current sheet, so callers can compare the result with a
// block id without handling errors themselves.
KaDbObjectId paperSpaceOf(KaDbDatabase* pDb)
{
  try
  {
    return pDb ? pDb->getPaperSpaceId() : KaDbObjectId();
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
}
} // namespace

// Counts along the layout's list until it meets the viewport. With A, B (erased) and C in the
// list, C is 2 when erased ones are skipped and 3 when they are counted. An erased viewport itself
// gets -1 either way: skipped before the comparison in the first case, turned into -1 at the match
// in the second.
KaInt16 KaDbViewportLayoutLists::vpNumber(const KaDbViewport* pViewport, bool skipErased)
{
  KaDbLayoutPtr pLayout = openLayout(pViewport, KaDb::kForRead);
  if (pLayout.isNull())
    return -1;
  const KaDbLayoutImpl* pImpl = KaDbLayoutImpl::validateLists(pLayout.get());
  const KaDbObjectId self = pViewport->objectId();
  KaInt16 count = 0;
  for (const KaDbObjectId& id : pImpl->m_viewports)
  {
    const bool erased = id.isErased();
    if (skipErased && erased)
      continue;
    ++count;
    if (id == self)
      return !skipErased && erased ? KaInt16(-1) : count;
  }
  return -1;
}

// Walks the activity order and counts the viewports that are on ahead of this one. With A on, B
// off and C on, C gets rank 2; if MAXACTVP is 1, the walk stops after A and C gets -1. Off,
// without a layout, or in a layout with no live viewports gives 0.
KaInt16 KaDbViewportLayoutLists::vpStatusField(const KaDbViewport* pViewport)
{
  if (!pViewport->isOn())
    return 0;
  KaDbLayoutPtr pLayout = openLayout(pViewport, KaDb::kForRead);
  if (pLayout.isNull())
    return 0;
  KaDbDatabase* pDb = pViewport->database();
  // A file's ranks of a sheet that is not current are kept as it gave them.
  const KaInt16 asRead = KaDbViewportImpl::getImpl(pViewport)->m_statusAsRead;
  if (asRead >= 0 && pViewport->ownerId() != paperSpaceOf(pDb))
    return asRead;
  const KaDbLayoutImpl* pImpl = KaDbLayoutImpl::validateLists(pLayout.get());
  if (pImpl->liveViewports().empty())
    return 0;
  // 64 stands in for MAXACTVP only when the viewport has no database.
  const int maxActive = pDb ? pDb->getMAXACTVP() : 64;
  const KaDbObjectId self = pViewport->objectId();
  KaInt16 rank = 1;
  for (const KaDbObjectId& id : pImpl->m_activity)
  {
    // Tested before the id is compared, so a viewport that would come in beyond the limit falls
    // through to -1 instead of getting a rank.
    if (rank > maxActive)
      break;
    if (id.isNull() || id.isErased())
      continue;
    if (id == self)
      return rank;
    KaDbViewportPtr pOther = viewportOf(id);
    if (!pOther.isNull() && pOther->isOn())
      ++rank;
  }
  return -1;
}

// Works in two steps: the new viewport first takes over UCS follow from the most recently active
// neighbour, then it is entered in the lists. Entering happens at most once, as a viewport already
// listed is left where it is.
void KaDbViewportLayoutLists::onViewportAdded(KaDbViewport* pViewport)
{
  KaDbLayoutPtr pLayout = openLayout(pViewport, KaDb::kForWrite);
  if (pLayout.isNull())
    return;
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(pLayout.get());
  const KaDbObjectId self = pViewport->objectId();
  // Both lists must have an element before their fronts are compared.
  if (!pImpl->m_viewports.empty() && !pImpl->m_activity.empty())
  {
    // When the overall viewport, first in m_viewports, is also the most recently active, it is
    // passed over so that UCS follow comes from a viewport other than the sheet's own.
    const std::size_t from = pImpl->m_activity.front() == pImpl->m_viewports.front() ? 1 : 0;
    for (std::size_t i = from; i < pImpl->m_activity.size(); ++i)
    {
      if (pImpl->m_activity[i] == self)
        continue;
      KaDbViewportPtr pOther = viewportOf(pImpl->m_activity[i]);
      if (pOther.isNull())
        continue;
      if (pOther->isUcsFollowModeOn())
        KaDbViewportImpl::setUcsFollow(pViewport, true);
      // Only the first other viewport that opens is asked. When its UCS follow is off, the new
      // viewport keeps its own setting and no further one is tried.
      break;
    }
  }
  // Invalid lists are left to validateLists as a whole; appending to them here would build on an
  // order that no longer holds.
  if (!pImpl->listsValid())
  {
    KaDbLayoutImpl::validateLists(pLayout.get());
    return;
  }
  if (std::find(pImpl->m_viewports.begin(), pImpl->m_viewports.end(), self) != pImpl->m_viewports.end())
    return;
  pImpl->m_viewports.push_back(self);
  if (pImpl->m_activity.empty())
  {
    pImpl->m_activity.push_back(self);
    return;
  }
  const KaDbObjectId active = pImpl->m_activity.front();
  // The activity order starts again from list order with the active viewport in front. With
  // viewports A, B, C and activity C, B, A, adding D gives C, A, B, D: only the front entry keeps
  // its place.
  pImpl->m_activity = pImpl->m_viewports;
  moveToFront(pImpl->m_activity, active);
}

// Orders by the number read from DXF, and the unsigned cast moves viewports without one to the
// end: number 1 gives key 0 and 2 gives 1, while -1 (none read) gives 65534 and 0 or an id that
// does not open gives 65535.
bool KaDbViewportLayoutLists::viewportIdLessFn(const KaDbObjectId& a, const KaDbObjectId& b)
{
  const auto key = [](const KaDbObjectId& id) {
    KaDbViewportPtr p = viewportOf(id);
    const KaInt16 n = p.isNull() ? KaInt16(0) : KaDbViewportImpl::getImpl(p.get())->m_numberAsRead;
    return static_cast<KaUInt16>(n - 1);
  };
  return key(a) < key(b);
}

// Compares the locked flag first, so unlocked viewports come before locked ones, and then the
// status read from the file. A status of -1 (none read) becomes 65535 and sorts last within its
// group.
bool KaDbViewportLayoutLists::stackValLessFn(const KaDbObjectId& a, const KaDbObjectId& b)
{
  const auto key = [](const KaDbObjectId& id) {
    KaDbViewportPtr p = viewportOf(id);
    if (p.isNull())
      return std::pair<bool, KaUInt16>(false, 0);
    return std::pair<bool, KaUInt16>(p->isLocked(),
                                     static_cast<KaUInt16>(KaDbViewportImpl::getImpl(p.get())->m_statusAsRead));
  };
  return key(a) < key(b);
}

// Returns false without touching the lists when the block does not open, holds no viewports, or
// none of them carries a number from DXF; the caller can then try another source. One numbered
// viewport is enough for the DXF order to be used.
bool KaDbViewportLayoutLists::buildListsFromDXF(const KaDbLayout* pLayout)
{
  pLayout->assertReadEnabled();
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(pLayout);
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pLayout->getBlockTableRecordId().openObject(KaDb::kForRead, true).get());
  if (pBlock.isNull())
    return false;
  std::vector<KaDbObjectId> found;
  found.reserve(100);
  bool numbered = false;
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
  {
    KaDbViewportPtr p = viewportOf(it->objectId());
    if (p.isNull())
      continue;
    found.push_back(it->objectId());
    numbered = numbered || KaDbViewportImpl::getImpl(p.get())->m_numberAsRead >= 0;
  }
  if (found.empty() || !numbered)
    return false;
  // Viewports with equal keys stay in block order, as the sort is stable.
  std::stable_sort(found.begin(), found.end(), &viewportIdLessFn);
  pImpl->m_viewports = found;
  // Starts from the number order, so viewports that tie on lock and status stay sorted by number.
  // m_viewports already holds its own copy and is not affected.
  std::stable_sort(found.begin(), found.end(), &stackValLessFn);
  // A list with exactly one entry is taken as the active viewport noted beforehand. It must be
  // read before m_activity is overwritten, and it then goes in front whatever its status value
  // says.
  const KaDbObjectId active = pImpl->m_activity.size() == 1 ? pImpl->m_activity.front() : KaDbObjectId();
  pImpl->m_activity = found;
  moveToFront(pImpl->m_activity, active);
  return true;
}

// Reads the table in two passes: table order gives m_viewports, then the links from each record to
// the previously active one give m_activity. It reports nothing itself, so the caller has to ask
// listsValid afterwards. When the table is missing or has no usable records, m_viewports stays
// empty and m_activity is left as it was.
void KaDbViewportLayoutLists::buildListsFromVXTAB(const KaDbLayout* pLayout, KaDbDatabase* pDb)
{
  pLayout->assertReadEnabled();
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::getImpl(pLayout);
  pImpl->m_viewports.clear();
  try
  {
    const KaDbDatabaseFiling filing(pDb);
    KaDbVXTablePtr pTable =
        KaDbVXTable::cast(filing.tableId(KaDbDatabaseFiling::kVXTable).openObject(KaDb::kForRead).get());
    if (pTable.isNull())
      return;
    std::vector<KaDbVXTableRecordPtr> records;
    bool first = true;
    for (KaDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
      // The table's first entry is the lead record, which rebuildVx writes without a viewport, so
      // it must not reach the lists.
      if (std::exchange(first, false))
        continue;
      KaDbVXTableRecordPtr pRecord = KaDbVXTableRecord::cast(it->getRecordId().openObject(KaDb::kForRead).get());
      if (pRecord.isNull())
        continue;
      records.push_back(pRecord);
      const KaDbObjectId vp = pRecord->viewportEntityId();
      if (std::find(pImpl->m_viewports.begin(), pImpl->m_viewports.end(), vp) == pImpl->m_viewports.end())
        pImpl->m_viewports.push_back(vp);
    }
    if (records.empty())
      return;
    // Holds the viewports the chain has not reached yet; each one visited is taken out, and what
    // remains goes behind the chain in table order.
    std::vector<KaDbObjectId> rest = pImpl->m_viewports;
    // The record the drawing marks current; else the one no other names as active before it.
    KaDbVXTableRecordPtr pCurrent =
        KaDbVXTableRecord::cast(filing.cachedId(KaDbDatabaseFiling::kVXHead).openObject(KaDb::kForRead).get());
    for (const KaDbVXTableRecordPtr& pCandidate : records)
    {
      if (!pCurrent.isNull())
        break;
      // Looks for the start of the chain. If record 2 names 1 as previously active and 3 names 2,
      // no record names 3, so the walk starts at 3 and yields the viewports of 3, 2, 1. A record
      // that names only itself still qualifies.
      const bool named = std::any_of(records.begin(), records.end(), [&](const KaDbVXTableRecordPtr& pOther) {
        return pOther != pCandidate && pOther->prevActiveRecordId() == pCandidate->objectId();
      });
      if (!named)
      {
        pCurrent = pCandidate;
        break;
      }
    }
    // Reached when every record is named by another, as in a closed ring. With no start to be
    // found, table order serves as activity order.
    if (pCurrent.isNull())
    {
      pImpl->m_activity = pImpl->m_viewports;
      return;
    }
    pImpl->m_activity.clear();
    std::size_t links = 0;
    for (KaDbVXTableRecordPtr pRecord = pCurrent; !pRecord.isNull();)
    {
      const KaDbObjectId vp = pRecord->viewportEntityId();
      if (std::find(pImpl->m_activity.begin(), pImpl->m_activity.end(), vp) == pImpl->m_activity.end())
        pImpl->m_activity.push_back(vp);
      rest.erase(std::remove(rest.begin(), rest.end(), vp), rest.end());
      const KaDbObjectId prev = pRecord->prevActiveRecordId();
      // A null link ends the chain, and so does a record that names itself, which would otherwise
      // be visited again.
      if (prev.isNull() || prev == pRecord->objectId())
        break;
      // An unbroken chain cannot have more links than there are records. With three records, the
      // fourth link followed means the chain runs in a circle; the throw ends the walk and the
      // catch below resets both lists.
      if (++links > records.size())
        throw KaError(static_cast<KaResult>(169));
      pRecord = KaDbVXTableRecord::cast(prev.openObject(KaDb::kForRead).get());
    }
    pImpl->m_activity.insert(pImpl->m_activity.end(), rest.begin(), rest.end());
  }
  catch (const KaError&)
  {
    // Drops whatever was gathered before the error, so no half-built order remains. m_activity
    // becomes a single null id, not an empty list.
    pImpl->m_viewports.clear();
    pImpl->m_activity.assign(1, KaDbObjectId());
  }
}

namespace
{
// The record at the table's next entry that opens as one (erased allowed, un-erased), else a new one.
KaDbVXTableRecordPtr nextRecord(KaDbVXTable* pTable, KaDbSymbolTableIterator* pIt)
{
  // The iterator is shared by successive calls and moves on as records are taken, so existing
  // entries are used up in table order before new ones are created. The caller later treats what
  // is left behind it as surplus.
  for (; pIt && !pIt->done(); pIt->step())
  {
    KaDbVXTableRecordPtr pRecord =
        KaDbVXTableRecord::cast(pIt->getRecordId().openObject(KaDb::kForWrite, true).get());
    if (pRecord.isNull())
      continue;
    // Stepping before the return makes the next call start at the following entry; otherwise two
    // viewports would share one record.
    pIt->step();
    if (pRecord->isErased())
      pRecord->erase(false);
    pRecord->disableUndoRecording(true);
    return pRecord;
  }
  KaDbVXTableRecordPtr pRecord = KaDbVXTableRecord::createObject();
  pTable->add(pRecord.get());
  pRecord->disableUndoRecording(true);
  return pRecord;
}

// pLayout null: a sheet of a drawing without layouts (R14 and older), whose viewports are those of its
// block in block order, the first the most recently active.
void rebuildVx(KaDbDatabase* pDb, const KaDbBlockTableRecord* pPaper, const KaDbLayout* pLayout)
{
  const KaDbDatabaseFiling filing(pDb);
  KaDbVXTablePtr pTable =
      KaDbVXTable::cast(filing.tableId(KaDbDatabaseFiling::kVXTable).openObject(KaDb::kForWrite, true).get());
  if (pTable.isNull())
  {
    pTable = KaDbVXTable::createObject();
    // The id is filed at once, so later lookups through the database filing find the new table.
    filing.tableId(KaDbDatabaseFiling::kVXTable) = pDb->addKaDbObject(pTable.get());
  }
  pTable->disableUndoRecording(true);
  std::vector<KaDbObjectId> viewports;
  if (pLayout)
    for (KaDbObjectIteratorPtr it = KaDbLayoutImpl::newViewportsIterator(pLayout, true); !it->done(); it->step())
      viewports.push_back(it->objectId());
  else
    for (KaDbObjectIteratorPtr it = pPaper->newIterator(); !it->done(); it->step())
      if (it->objectId().objectClass() && it->objectId().objectClass()->isDerivedFrom(KaDbViewport::desc()))
        viewports.push_back(it->objectId());
  // A sheet without viewports leaves the existing records and the head of the chain as they are.
  if (viewports.empty())
    return;

  // Erased entries are included so that nextRecord can bring them back instead of letting the
  // table grow with each rebuild.
  KaSmartPtr<KaDbSymbolTableIterator> pIt = pTable->newIterator(true, false);
  {
    // The lead record has to be taken first: buildListsFromVXTAB skips the first entry when it
    // reads the table back. A reused record may have described a viewport before, so its viewport,
    // on flag, link and name are all reset.
    KaDbVXTableRecordPtr pLead = nextRecord(pTable.get(), pIt.get());
    pLead->setViewportEntityId(KaDbObjectId());
    pLead->setViewportOn(false);
    pLead->setPrevActiveRecordId(KaDbObjectId());
    if (!pLead->getName().isEmpty())
      pLead->setName(KaString());
  }
  for (std::size_t i = 0; i < viewports.size(); ++i)
  {
    KaDbViewportPtr pViewport = KaDbViewport::cast(viewports[i].safeOpenObject(KaDb::kForWrite).get());
    if (pViewport.isNull())
      throw KaError(eWrongObjectType, KaString(L"a viewport of the current sheet"));
    KaDbVXTableRecordPtr pRecord = nextRecord(pTable.get(), pIt.get());
    // Only the record of the first viewport is named, "1"; the others have an empty name.
    const KaString name = i == 0 ? KaString(L"1") : KaString();
    if (pRecord->getName() != name)
      pRecord->setName(name);
    pRecord->setViewportEntityId(viewports[i]);
    pRecord->setViewportOn(pViewport->isOn());
    // Completes the link in both directions, which firstUnlinkedViewport checks. The activity pass
    // below finds each record through m_vxId, so this loop has to finish first.
    KaDbViewportImpl::getImpl(pViewport.get())->m_vxId = pRecord->objectId();
  }
  // Entries not taken by nextRecord are surplus. In a table of five records, two viewports use
  // three with the lead, and the last two are erased here.
  for (; !pIt->done(); pIt->step())
    if (KaDbVXTableRecordPtr pRest = KaDbVXTableRecord::cast(pIt->getRecordId().openObject(KaDb::kForWrite).get());
        !pRest.isNull())
      pRest->erase(true);

  // The chain runs from the most recently active record back.
  std::vector<KaDbObjectId> activity;
  if (pLayout)
    for (KaDbObjectIteratorPtr it = KaDbLayoutImpl::newViewportsActivityIterator(pLayout); !it->done(); it->step())
      activity.push_back(it->objectId());
  else
    activity = viewports;
  // Each record is linked once its successor is known. For activity A, B, C the head becomes A's
  // record, A's names B's and B's names C's.
  KaDbVXTableRecordPtr pBefore;
  for (const KaDbObjectId& id : activity)
  {
    KaDbViewportPtr pViewport = KaDbViewport::cast(id.safeOpenObject(KaDb::kForRead).get());
    if (pViewport.isNull())
      throw KaError(eWrongObjectType, KaString(L"a viewport of the current sheet"));
    KaDbVXTableRecordPtr pRecord = KaDbVXTableRecord::cast(
        KaDbViewportImpl::getImpl(pViewport.get())->m_vxId.safeOpenObject(KaDb::kForWrite).get());
    if (pRecord.isNull())
      throw KaError(eWrongObjectType, KaString(L"the VX record of a viewport"));
    if (pBefore.isNull())
      filing.cachedId(KaDbDatabaseFiling::kVXHead) = pRecord->objectId();
    else
      pBefore->setPrevActiveRecordId(pRecord->objectId());
    pBefore = pRecord;
  }
  // The last record may be a reused one with an old link, so the end of the chain is set to null
  // explicitly.
  if (!pBefore.isNull())
    pBefore->setPrevActiveRecordId(KaDbObjectId());
}
} // namespace

// A viewport counts as linked only when its m_vxId opens a VX record and that record names the
// same viewport. The first one that fails either test is returned; null means all are linked, or
// that the paper-space block could not be had as a block.
KaDbObjectId KaDbViewportLayoutLists::firstUnlinkedViewport(KaDbDatabase* pDb)
{
  KaDbBlockTableRecordPtr pPaper =
      KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
  if (pPaper.isNull())
    return KaDbObjectId();
  for (KaDbObjectIteratorPtr it = pPaper->newIterator(); !it->done(); it->step())
  {
    KaDbViewportPtr pViewport = KaDbViewport::cast(it->entity().get());
    if (pViewport.isNull())
      continue;
    KaDbVXTableRecordPtr pRecord = KaDbVXTableRecord::cast(
        KaDbObjectId(KaDbViewportImpl::getImpl(pViewport.get())->m_vxId).openObject(KaDb::kForRead).get());
    if (pRecord.isNull() || pRecord->viewportEntityId() != pViewport->objectId())
      return pViewport->objectId();
  }
  return KaDbObjectId();
}

// Collects the block and its layout before the transaction starts, so a wrong object type there
// throws with nothing begun. The layout stays null when the block names none, and rebuildVx then
// uses block order.
void KaDbViewportLayoutLists::updateVxTable(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbBlockTableRecordPtr pPaper =
      KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
  if (pPaper.isNull())
    throw KaError(eWrongObjectType, KaString(L"the paper-space block"));
  KaDbLayoutPtr pLayout;
  if (const KaDbObjectId layoutId = pPaper->getLayoutId(); !layoutId.isNull())
  {
    pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
    // A layout id that leads to something else is an error and must not pass for a drawing without
    // layouts, whose activity order is taken differently.
    if (pLayout.isNull())
      throw KaError(eWrongObjectType, KaString(L"the layout of the paper-space block"));
  }
  pDb->startTransaction();
  try
  {
    rebuildVx(pDb, pPaper.get(), pLayout.get());
  }
  catch (...)
  {
    // Every exception has to close the transaction before it goes on to the caller, or the
    // transaction would stay open.
    pDb->abortTransaction();
    throw;
  }
  pDb->endTransaction();
}

// Centres the viewport on the paper limits and makes it 1.058 times their size. Limits from (0,0)
// to (12,9) give centre (6,4.5), width 12.696 and height 9.522. View height equals viewport height
// and both centres agree, so the sheet appears at its own scale and position.
void KaDbViewportLayoutLists::setupOverallViewport(const KaDbLayout* pLayout, KaDbDatabase* pDb,
                                                   KaDbViewport* pViewport)
{
  const KaGePoint2d lo = pDb->getPLIMMIN();
  const KaGePoint2d hi = pDb->getPLIMMAX();
  double sx = hi.x - lo.x, sy = hi.y - lo.y;
  // If either side of the limits is practically zero, both sides come from the layout's paper
  // size; the lower left corner is still that of the limits.
  if (std::abs(sx) <= 1e-10 || std::abs(sy) <= 1e-10)
  {
    double width = 0.0, height = 0.0;
    width = KaDbLayoutImpl::getImpl(pLayout)->m_paperWidth;
    height = KaDbLayoutImpl::getImpl(pLayout)->m_paperHeight;
    sx = width;
    sy = height;
  }
  const KaGePoint2d centre(lo.x + sx / 2.0, lo.y + sy / 2.0);
  pViewport->setCenterPoint(KaGePoint3d(centre.x, centre.y, 0.0));
  pViewport->setViewCenter(centre);
  pViewport->setWidth(sx * 1.058);
  pViewport->setHeight(sy * 1.058);
  pViewport->setViewHeight(sy * 1.058);
}

// Runs in stages: get an overall viewport, set the paper limits, bring the header in line with
// that viewport, then with the active one. The lists are validated again in between, because the
// earlier stages can change them.
void KaDbViewportLayoutLists::activatePaper(KaDbLayout* pLayout)
{
  KaDbDatabase* pDb = pLayout->database();
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::validateLists(pLayout);
  KaDbViewportPtr pFirst;
  bool paperMade = false;
  if (pImpl->m_viewports.empty())
  {
    // During undo no viewport is created; the sheet is left without one.
    if (pDb->isUndoing())
      return;
    KaDbBlockTableRecordPtr pBlock =
        KaDbBlockTableRecord::cast(pLayout->getBlockTableRecordId().safeOpenObject(KaDb::kForWrite).get());
    pFirst = KaDbViewport::createObject();
    pBlock->appendKaDbEntity(pFirst.get());
    pFirst->setDatabaseDefaults(pDb);
    pFirst->setLayer(KaString(L"0"));
    pFirst->setOn();
    paperMade = KaDbLayoutImpl::setupPaperSettings(pLayout, pDb);
    // Has to follow setupPaperSettings, since the viewport is sized from the limits the database
    // holds at this moment.
    setupOverallViewport(pLayout, pDb, pFirst.get());
    // Its close may not reach a layout its caller holds open: the block says what the lists are.
    KaDbLayoutImpl::invalidateLists(pLayout);
  }
  else
  {
    // Opened even when erased, as the overall viewport is brought back here and not replaced.
    pFirst = KaDbViewport::cast(pImpl->m_viewports.front().openObject(KaDb::kForRead, true).get());
    if (!pFirst.isNull() && pFirst->isErased())
    {
      pFirst->upgradeOpen();
      pFirst->erase(false);
    }
    paperMade = KaDbLayoutImpl::setupPaperSettings(pLayout, pDb);
    if (!paperMade)
    {
      // Without paper settings to go by, the limits stored in the layout become the database's.
      pDb->setPLIMMIN(pImpl->m_limMin);
      pDb->setPLIMMAX(pImpl->m_limMax);
    }
    else if (!pFirst.isNull())
    {
      const double dx = -pImpl->m_originY, dy = -pImpl->m_originX;
      pDb->setPLIMMIN(KaGePoint2d(pImpl->m_limMin.x + dx, pImpl->m_limMin.y + dy));
      pDb->setPLIMMAX(KaGePoint2d(pImpl->m_limMax.x + dx, pImpl->m_limMax.y + dy));
    }
  }
  if (pFirst.isNull())
    return;
  const KaDbObjectId firstId = pFirst->objectId();
  KaDbViewportImpl::syncPs(pFirst.get(), true);
  // Let go before the lists are validated, because a new viewport is entered in them when it
  // closes. The id was saved above for the comparison further down.
  pFirst.release();
  pImpl = KaDbLayoutImpl::validateLists(pLayout);
  // With fewer than two viewports there is only the overall one, and no model-space view to
  // follow.
  if (pImpl->m_viewports.size() < 2)
    return;
  const KaDbObjectId active = pImpl->activeViewport();
  if (active.isNull())
    return;
  KaDbViewportPtr pActive = KaDbViewport::cast(active.openObject(KaDb::kForRead).get());
  // The overall viewport has already been handled by syncPs; syncMs is meant for a viewport that
  // looks into model space.
  if (!pActive.isNull() && active != firstId)
    KaDbViewportImpl::syncMs(pActive.get(), true);
}

namespace
{
// The orders a file gave: the viewports' DXF values, else the VX table of a DWG 2000 or older for the
// current sheet.
bool buildFromFile(const KaDbLayout* pLayout)
{
  // DXF values come first. The VX table is consulted only if no viewport was numbered, and only
  // for the current sheet, as the table describes no other.
  if (KaDbViewportLayoutLists::buildListsFromDXF(pLayout))
    return true;
  KaDbDatabase* pDb = pLayout->database();
  if (!pDb || pDb->originalFileType() != 0 || pDb->originalFileVersion() > KaDb::kDHL_2000 ||
      pLayout->getBlockTableRecordId() != paperSpaceOf(pDb))
    return false;
  KaDbViewportLayoutLists::buildListsFromVXTAB(pLayout, pDb);
  return KaDbLayoutImpl::getImpl(pLayout)->listsValid();
}

// An id that does not open as a viewport counts as off.
bool viewportOn(const KaDbObjectId& id)
{
  KaDbViewportPtr pViewport = KaDbViewport::cast(id.openObject(KaDb::kForRead).get());
  return !pViewport.isNull() && pViewport->isOn();
}

void syncActive(const KaDbObjectId& viewportId, bool overall)
{
  KaDbViewportPtr pViewport = KaDbViewport::cast(viewportId.openObject(KaDb::kForRead).get());
  if (pViewport.isNull())
    return;
  if (overall)
    KaDbViewportImpl::syncPs(pViewport.get(), false);
  else
    KaDbViewportImpl::syncMs(pViewport.get(), false);
}

// Null means either that the viewport has no clipping entity or that the id is no viewport;
// callers cannot tell the two apart.
KaDbObjectId clipEntityOf(const KaDbObjectId& viewportId)
{
  KaDbViewportPtr pViewport = KaDbViewport::cast(viewportId.openObject(KaDb::kForRead).get());
  return pViewport.isNull() ? KaDbObjectId() : pViewport->nonRectClipEntityId();
}

// Serves viewports and view table records alike through the abstract viewport data. When it
// returns false, neither target nor worldToEye has been changed.
bool eyeFrame(const KaDbObject* pView, KaGePoint3d& target, KaGeMatrix3d& worldToEye)
{
  KaSmartPtr<KaDbAbstractViewportData> pData(pView->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  if (pData.isNull())
    return false;
  if (const auto* pViewport = dynamic_cast<const KaDbViewport*>(pView))
    target = pViewport->viewTarget();
  else if (const auto* pRecord = dynamic_cast<const KaDbAbstractViewTableRecord*>(pView))
    target = pRecord->target();
  else
    return false;
  worldToEye = pData->worldToEye(pView);
  return true;
}

// The hook asks whether erased viewports count, vpNumber whether they are skipped, so the flag is
// inverted. Both have the same signature: installing vpNumber directly would compile and answer
// the wrong way round.
KaInt16 number(const KaDbViewport* pViewport, bool countErased)
{
  return KaDbViewportLayoutLists::vpNumber(pViewport, !countErased);
}

struct Installer
{
  Installer()
  {
    KaDbViewportImpl::LayoutLists lists;
    lists.vpNumber = &number;
    lists.vpStatusField = &KaDbViewportLayoutLists::vpStatusField;
    lists.onViewportAdded = &KaDbViewportLayoutLists::onViewportAdded;
    KaDbViewportImpl::setLayoutLists(lists);
    KaDbLayoutImpl::ViewportHooks hooks;
    hooks.buildFromFile = &buildFromFile;
    hooks.syncActive = &syncActive;
    hooks.clipEntityOf = &clipEntityOf;
    hooks.viewportOn = &viewportOn;
    hooks.activatePaper = &KaDbViewportLayoutLists::activatePaper;
    hooks.initializeSceneObjects = &kadbInitializeViewportSceneEnablerObjects;
    hooks.eyeFrame = &eyeFrame;
    KaDbLayoutImpl::setViewportHooks(hooks);
    KaDbViewportTableRecordImpl::setSceneObjectsHook(&kadbSyncViewportSceneEnablerObjects);
    KaDbVXTableImpl::setUpdater(&KaDbViewportLayoutLists::updateVxTable);
    KaDbVXTableImpl::setLinkCheck(&KaDbViewportLayoutLists::firstUnlinkedViewport);
  }
  // Takes the hooks out again when static objects are destroyed, so the other classes keep no
  // pointers to these functions. Default-constructed LayoutLists has only null pointers, which
  // returns viewports to their fallback values.
  ~Installer()
  {
    KaDbVXTableImpl::setLinkCheck(nullptr);
    KaDbVXTableImpl::setUpdater(nullptr);
    KaDbViewportTableRecordImpl::setSceneObjectsHook(nullptr);
    KaDbViewportImpl::setLayoutLists(KaDbViewportImpl::LayoutLists());
    KaDbLayoutImpl::setViewportHooks(KaDbLayoutImpl::ViewportHooks());
  }
} const g_installer;
} // namespace
