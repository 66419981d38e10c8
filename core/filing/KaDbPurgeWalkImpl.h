#ifndef KA_DB_PURGE_WALK_IMPL_H
#define KA_DB_PURGE_WALK_IMPL_H

#include "KaDbCountFiler.h"
#include "KaDbPurgeController.h"
#include "KaDbPurgeFiler.h"
#include "KaDbPurgeWalk.h"
#include "KaStaticRxObject.h"

#include <optional>

// The walk of a purge or count through the purge controller; the filer is made for the walk asked
// for and goes before the controller, whose destruction clears the marks.
class KaDbPurgeWalkImpl : public KaDbPurgeWalk
{
public:
  static std::unique_ptr<KaDbPurgeWalk> create();

  void markReferences(KaDbDatabase* pDb, KaDbObjectIdGraph* pGraph) override;
  void countHardReferences(KaDbDatabase* pDb, const KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>& ids,
                           KaUInt32* pCounts) override;

private:
  KaStaticRxObject<KaDbPurgeController> m_controller;
  std::optional<KaStaticRxObject<KaDbPurgeFiler>> m_purgeFiler;
  std::optional<KaStaticRxObject<KaDbCountFiler>> m_countFiler;
};

#endif
