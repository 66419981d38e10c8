/*
 * Finds id nodes in a graph by position or by object id.
 */
#include "KaDbObjectIdGraph.h"

#include "KaError.h"

KaDbObjectIdGraph::~KaDbObjectIdGraph() = default;

KaDbObjectIdGraphNode* KaDbObjectIdGraph::idNode(int index) const
{
  KaDbGraphNode* pNode = node(index);
  auto* pIdNode = dynamic_cast<KaDbObjectIdGraphNode*>(pNode);
  if (!pIdNode)
    throw KaError(eNotThatKindOfClass, KaString(L"KaDbObjectIdGraphNode"));
  return pIdNode;
}

KaDbObjectIdGraphNode* KaDbObjectIdGraph::findNode(const KaDbObjectId& id) const
{
  const int n = numNodes();
  for (int i = 0; i < n; ++i)
  {
    // A node of another kind gives null here and is passed over, where idNode throws for it.
    auto* pIdNode = dynamic_cast<KaDbObjectIdGraphNode*>(node(i));
    if (pIdNode && pIdNode->id() == id)
      return pIdNode;
  }
  return nullptr;
}
