/*
 * Compares the source block's full draw order with its stored entity order, maps the differing
 * stretch through the id mapping and hands the resulting copies, in draw order, to the
 * destination's draw-order table.
 */
#include "KaDbCarryDrawOrder.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbIdMapping.h"
#include "KaDbObjectIterator.h"
#include "KaDbSortentsTable.h"
#include "KaDbStub.h"

#include <vector>

void kadbCarryDrawOrder(KaDbIdMapping& mapping, const KaDbObjectId& fromBlock, const KaDbObjectId& toBlock)
{
  KaDbBlockTableRecordPtr pFrom = KaDbBlockTableRecord::cast(fromBlock.openObject(KaDb::kForRead).get());
  KaDbSortentsTablePtr pTable = pFrom.isNull() ? KaDbSortentsTablePtr() : pFrom->getSortentsTable(KaDb::kForRead, false);
  if (pTable.isNull())
    return;
  std::vector<KaDbObjectId> order;
  pTable->getFullDrawOrder(order);
  std::vector<KaDbObjectId> stored;
  for (KaDbObjectIteratorPtr it = KaDbBlockTableRecordImpl::newEntityListIterator(pFrom.get()); !it->done(); it->step())
    stored.push_back(it->objectId());
  // For stored A B C D and draw order A C B D, first stops at 1 and last ends at 2, so only C and
  // B are carried. Equal orders leave last equal to first.
  std::size_t first = 0;
  while (first < order.size() && first < stored.size() && stored[first] == order[first])
    ++first;
  std::size_t last = first;
  for (std::size_t i = first; i < order.size() && i < stored.size(); ++i)
    if (stored[i] != order[i])
      last = i;
  if (last <= first)
    return;
  std::vector<KaDbObjectId> copies;
  for (std::size_t i = first; i <= last; ++i)
  {
    KaDbIdPair pair(order[i], KaDbObjectId(), false, false, false);
    if (order[i].isNull() || !mapping.compute(pair) || pair.value().isNull())
      continue;
    // A source can map to an object owned elsewhere, which has no place in this block's order.
    const KaDbStub* pStub = static_cast<KaDbStub*>(pair.value());
    if (pStub && KaDbObjectId(pStub->owner()) == toBlock)
      copies.push_back(pair.value());
  }
  // Fewer than two copies have no relative order, so the destination's table is not opened for
  // write.
  if (copies.size() < 2)
    return;
  KaDbBlockTableRecordPtr pTo = KaDbBlockTableRecord::cast(toBlock.openObject(KaDb::kForRead).get());
  KaDbSortentsTablePtr pToTable = pTo.isNull() ? KaDbSortentsTablePtr() : pTo->getSortentsTable(KaDb::kForWrite, true);
  if (!pToTable.isNull())
    pToTable->setRelativeDrawOrder(copies);
}
