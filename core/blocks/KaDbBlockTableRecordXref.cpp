/*
 * Links an external-reference block to the drawing loaded for it and keeps the list of references
 * nested in it. verifyBlock calls the loader held in one process-wide atomic when the block's
 * flags show no earlier attempt, and setXRefDatabase leaves behind the flags that verifyBlock
 * tests next time.
 */
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbIndexingMode.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<KaDbBlockTableRecordImpl::XrefLoader> g_xrefLoader{nullptr};
}

void KaDbBlockTableRecordImpl::setXRefDatabase(KaDbBlockTableRecord* pRecord, KaDbDatabase* pXrefDb)
{
  pRecord->assertReadEnabled();
  KaDbBlockTableRecordImpl* p = getImpl(pRecord);
  // The plain pointer changes before the hold, because assigning the hold may release the former
  // drawing. Unlinking leaves m_origin and m_insertUnits at their last values.
  p->m_pXrefDatabase = pXrefDb;
  p->m_xrefHold = pXrefDb;
  if (pXrefDb)
  {
    KaDbDatabase* pHost = pRecord->database();
    if (pHost && pHost->multiThreadedMode() == KaDb::kMTRendering)
      pXrefDb->setMultiThreadedMode(KaDb::kMTRendering);
    // A drawing attached after the host's last mode change indexes as the host does, its own references too.
    if (pHost)
      kadbSetIndexingMode(pXrefDb, kadbIndexingMode(pHost));
    p->m_origin = pXrefDb->getINSBASE();
    p->m_insertUnits = static_cast<KaInt16>(pXrefDb->getINSUNITS());
  }
  p->setFlag(kResolved, pXrefDb != nullptr);
  // Cleared on unlinking too: a block then neither resolved nor unresolved is loaded again by
  // verifyBlock, unless it is marked unloaded or not found.
  p->setFlags(kXrefUnresolved, 0);
}

void KaDbBlockTableRecordImpl::setXrefLoader(XrefLoader pLoader)
{
  g_xrefLoader = pLoader;
}

KaResult KaDbBlockTableRecordImpl::verifyBlock(KaDbBlockTableRecord* pRecord)
{
  const KaDbBlockTableRecordImpl* p = getImpl(pRecord);
  // Read once, so that the null test and the call use the same pointer even if setXrefLoader runs
  // meanwhile.
  const XrefLoader load = g_xrefLoader;
  if (!p->isXrefBlock() || !load || p->isFlagSet(kResolved) ||
      p->getFlags(kXrefUnloaded | kXrefUnresolved | kXrefFileNotFound))
    return eOk;
  return load(pRecord);
}

void KaDbBlockTableRecordImpl::getNestedXrefIds(const KaDbBlockTableRecord* pRecord, KaDbObjectIdArray& ids)
{
  pRecord->assertReadEnabled();
  ids.setLogicalLength(0);
  for (const KaDbObjectId& id : getImpl(pRecord)->m_nestedXrefs)
    ids.append(id);
}

void KaDbBlockTableRecordImpl::addNestedXrefId(KaDbBlockTableRecord* pRecord, const KaDbObjectId& id)
{
  pRecord->assertWriteEnabled(true, true);
  getImpl(pRecord)->m_nestedXrefs.push_back(id);
}

void KaDbBlockTableRecordImpl::removeNestedXrefId(KaDbBlockTableRecord* pRecord, const KaDbObjectId& id)
{
  pRecord->assertWriteEnabled(true, true);
  std::vector<KaDbObjectId>& nested = getImpl(pRecord)->m_nestedXrefs;
  // An id not listed changes nothing; erasing at end() would be undefined.
  if (const auto at = std::find(nested.begin(), nested.end(), id); at != nested.end())
    nested.erase(at);
}

void KaDbBlockTableRecordImpl::clearNestedXrefIds(KaDbBlockTableRecord* pRecord)
{
  pRecord->assertWriteEnabled(true, true);
  getImpl(pRecord)->m_nestedXrefs.clear();
}
