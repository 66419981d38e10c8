#ifndef KA_DB_GRAPH_NODE_H
#define KA_DB_GRAPH_NODE_H

#include "KaArray.h"
#include "KaRxMembers.h"
#include "KaRxObject.h"

class KaDbGraph;
class KaDbGraphNode;

using KaDbGraphNodeArray = KaArray<KaDbGraphNode*, KaMemoryAllocator<KaDbGraphNode*>>;

// A node of a directed graph. Edges are plain pointers kept on both ends; the graph holds the
// node's only counted reference.
class KA_EXPORT KaDbGraphNode : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGraphNode);

  enum Flags : KaUInt8
  {
    kNone = 0x00,
    kVisited = 0x01,
    kOutsideRefed = 0x02,
    kSelected = 0x04,
    kInList = 0x08,
    kListAll = 0x0E,
    kFirstLevel = 0x10, // kept by the graph: the root references the node directly
    kUnresTree = 0x20,
    kAll = 0x2F
  };

  KaDbGraphNode() = default;
  ~KaDbGraphNode() override;

  void* data() const { return m_pData; }
  void setData(void* pData) { m_pData = pData; }
  KaDbGraph* owner() const { return m_pOwner; }
  // 187 when the node already belongs to a graph, the same one included.
  void setOwner(KaDbGraph* pOwner);

  int numOut() const { return static_cast<int>(m_outgoing.size()); }
  int numIn() const { return static_cast<int>(m_incoming.size()); }
  KaDbGraphNode* out(int index) const { return m_outgoing.at(static_cast<KaUInt32>(index)); }
  KaDbGraphNode* in(int index) const { return m_incoming.at(static_cast<KaUInt32>(index)); }
  int numCycleOut() const { return static_cast<int>(m_cycleOut.size()); }
  int numCycleIn() const { return static_cast<int>(m_cycleIn.size()); }
  KaDbGraphNode* cycleOut(int index) const { return m_cycleOut.at(static_cast<KaUInt32>(index)); }
  KaDbGraphNode* cycleIn(int index) const { return m_cycleIn.at(static_cast<KaUInt32>(index)); }
  bool isCycleNode() const { return !m_cycleOut.empty() || !m_cycleIn.empty(); }

  bool isMarkedAs(KaUInt8 mark) const { return (m_marks & mark) == mark; }
  // The graph's own mark 0x10 is refused (5).
  void markAs(KaUInt8 mark);
  void clear(KaUInt8 mark);
  // Marks the node and all it reaches, depth first; cycles end where nodes are marked already.
  void markTree(KaUInt8 mark, KaDbGraphNodeArray* pList = nullptr);

  void addRefTo(KaDbGraphNode* pTo);
  void removeRefTo(KaDbGraphNode* pTo);
  void disconnectAll();

private:
  friend class KaDbGraph;
  void setMarkBits(KaUInt8 bits, bool on) { m_marks = on ? (m_marks | bits) : (m_marks & ~bits); }

  void* m_pData = nullptr;
  KaUInt8 m_marks = 0;
  KaDbGraphNodeArray m_outgoing;
  KaDbGraphNodeArray m_incoming;
  KaDbGraph* m_pOwner = nullptr;
  KaDbGraphNodeArray m_cycleOut;
  KaDbGraphNodeArray m_cycleIn;
};

#endif
