#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbObjectIdGraph.h"
#include "KaDbPurgeWalk.h"
#include "KaDbStubExt.h"

// The walk outlives the reading of the marks: its destruction clears them.

void KaDbDatabase::purge(KaDbObjectIdArray& ids)
{
  if (ids.empty())
    return;
  const std::unique_ptr<KaDbPurgeWalk> pWalk = KaDbPurgeWalk::create();
  pWalk->markReferences(this, nullptr);
  KaDbObjectIdArray kept;
  for (const KaDbObjectId& id : ids)
    if (!id.isNull() && id.originalDatabase() == this && !id->isSet(kStubHardReferenced))
      kept.append(id);
  ids = kept;
}

void KaDbDatabase::purge(KaDbObjectIdGraph& graph)
{
  if (graph.isEmpty())
    return;
  for (int i = 0; i < graph.numNodes(); ++i)
    graph.idNode(i);
  const std::unique_ptr<KaDbPurgeWalk> pWalk = KaDbPurgeWalk::create();
  pWalk->markReferences(this, &graph);

  // A node is needed when something outside the graph needs it, or when it stands for no object of
  // this database (those are not ours to purge). A needed node passes the mark on along its edges and
  // leaves the graph; a pass that takes nothing out ends it.
  const auto needed = [this](const KaDbObjectIdGraphNode* pNode) {
    const KaDbObjectId id = pNode->id();
    return id.isNull() || id.originalDatabase() != this || id->isSet(kStubHardReferenced);
  };
  for (bool changed = true; changed;)
  {
    changed = false;
    for (int i = graph.numNodes() - 1; i >= 0; --i)
    {
      KaDbObjectIdGraphNode* pNode = graph.idNode(i);
      if (!needed(pNode))
        continue;
      for (int j = 0; j < pNode->numOut(); ++j)
      {
        auto* pTo = dynamic_cast<KaDbObjectIdGraphNode*>(pNode->out(j));
        KaDbStub* pStub = pTo ? static_cast<KaDbStub*>(pTo->id()) : nullptr;
        if (pStub && pStub->database() == this)
          pStub->setFlags(kStubHardReferenced, true);
      }
      graph.delNode(pNode);
      changed = true;
    }
  }
}

void KaDbDatabase::countHardReferences(const KaDbObjectIdArray& ids, KaUInt32* pCounts)
{
  if (!pCounts || ids.empty())
    return;
  KaDbPurgeWalk::create()->countHardReferences(this, ids, pCounts);
}
