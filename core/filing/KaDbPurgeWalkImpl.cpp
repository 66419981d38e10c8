/*
 * Runs one purge or count by building the matching filer and passing it to the shared controller's
 * purge.
 */
#include "KaDbPurgeWalkImpl.h"

std::unique_ptr<KaDbPurgeWalk> KaDbPurgeWalkImpl::create()
{
  return std::make_unique<KaDbPurgeWalkImpl>();
}

void KaDbPurgeWalkImpl::markReferences(KaDbDatabase* pDb, KaDbObjectIdGraph* pGraph)
{
  // emplace replaces the last filer, so the set of foreign stubs already queued starts empty for
  // each walk.
  KaDbPurgeFiler& filer = m_purgeFiler.emplace();
  if (pGraph)
    filer.setGraph(pGraph);
  m_controller.purge(pDb, &filer);
  if (pGraph)
    filer.setGraph(nullptr);
}

void KaDbPurgeWalkImpl::countHardReferences(KaDbDatabase* pDb,
                                            const KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>& ids,
                                            KaUInt32* pCounts)
{
  KaDbCountFiler& filer = m_countFiler.emplace();
  filer.init(ids, pCounts);
  m_controller.purge(pDb, &filer);
}
