/*
 * Holds an evaluation graph's data: the two graph-wide node ids and the list of nodes, which the
 * filing functions read and write directly.
 */
#ifndef KA_DB_EVAL_GRAPH_IMPL_H
#define KA_DB_EVAL_GRAPH_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <array>
#include <vector>

class KaDbEvalGraph;

// The record of an evaluation graph, filed as KaDbClassDescription<KaDbEvalGraph> says.
class KaDbEvalGraphImpl : public KaDbObjectImpl
{
public:
  static KaDbEvalGraphImpl* getImpl(const KaDbEvalGraph* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  struct Node
  {
    KaInt32 id = 0;
    KaInt32 flags = 0;
    KaInt32 nextNodeId = 0;
    KaDbObjectId expression;
    // Starts at -1 in all four places, unlike the other numbers, which start at 0; both readers
    // overwrite all four.
    std::array<KaInt32, 4> edges{-1, -1, -1, -1};
  };

  KaInt32 m_lastNodeId = 0;
  KaInt32 m_nextNodeId = 0;
  std::vector<Node> m_nodes;
};

#endif
