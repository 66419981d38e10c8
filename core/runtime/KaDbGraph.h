#ifndef KA_DB_GRAPH_H
#define KA_DB_GRAPH_H

#include "KaDbGraphNode.h"

class KaDbGraphStack;

// A directed graph of counted nodes in insertion order; node 0 is the root. The cycle search takes
// leaves off until only nodes on cycles (or between them) remain, and leaves on each node its edges
// among those.
class KA_EXPORT KaDbGraph
{
public:
  KaDbGraph() = default;
  virtual ~KaDbGraph();
  KaDbGraph(const KaDbGraph&) = delete;
  KaDbGraph& operator=(const KaDbGraph&) = delete;

  int numNodes() const { return static_cast<int>(m_nodes.size()); }
  KaDbGraphNode* node(int index) const { return m_nodes.at(static_cast<KaUInt32>(index)); }
  KaDbGraphNode* rootNode() const { return m_nodes.empty() ? nullptr : m_nodes[0]; }
  bool isEmpty() const { return m_nodes.empty(); }

  void addNode(KaDbGraphNode* pNode);
  void delNode(KaDbGraphNode* pNode);
  void addEdge(KaDbGraphNode* pFrom, KaDbGraphNode* pTo);
  // Lets every node go; edges and the search state stay as they are.
  void reset();

  // True when some node lies on a cycle. A clean graph answers from its last search.
  virtual bool findCycles(KaDbGraphNode* pStart = nullptr);
  void breakCycleEdge(KaDbGraphNode* pFrom, KaDbGraphNode* pTo);
  void removeLeaves(KaDbGraphStack& stack);
  // Appends the direct successors of the nodes on the list, each once.
  void getOutgoing(KaDbGraphNodeArray& list);
  void clearAll(KaUInt8 mark);
  void clearAllCycles();
  void setDirty() { m_dirty = true; }
  bool isDirty() const { return m_dirty; }

private:
  void checkOwned(const KaDbGraphNode* pFrom, const KaDbGraphNode* pTo) const;
  static void pushLeaf(KaDbGraphNode* pNode, KaDbGraphStack& stack);
  static void pushLeafInit(KaDbGraphNode* pNode, KaDbGraphStack& stack);

  bool m_dirty = false;
  KaInt32 m_nonCycleCount = 0;
  KaDbGraphNodeArray m_nodes;
};

#endif
