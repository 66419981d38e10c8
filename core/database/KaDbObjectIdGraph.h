#ifndef KA_DB_OBJECT_ID_GRAPH_H
#define KA_DB_OBJECT_ID_GRAPH_H

#include "KaDbGraph.h"
#include "KaDbObjectIdGraphNode.h"

// A graph whose nodes are objects (KaDbObjectIdGraphNode) and whose edges are references among them.
// Purge takes a graph of candidates and leaves in it the nodes nothing needs.
class KA_EXPORT KaDbObjectIdGraph : public KaDbGraph
{
public:
  KaDbObjectIdGraph() = default;
  ~KaDbObjectIdGraph() override;

  // Node i; 63 when that node is not an id node, 28 past the end.
  KaDbObjectIdGraphNode* idNode(int index) const;
  // The first node holding the id (a linear search), or null.
  KaDbObjectIdGraphNode* findNode(const KaDbObjectId& id) const;
};

#endif
