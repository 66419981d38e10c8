/*
 * Checks a directed graph: adding and removing edges, finding and breaking cycles, marking nodes
 * and refusing nodes of another graph. The graph keeps its nodes alive, so the tests work with raw
 * pointers after the smart pointers are gone. A dirty flag links edits to the cycle search:
 * findCycles brings the cycle lists up to date, and a change to the edges makes them stale. Marks
 * on the nodes steer the walks, so marks left by one walk matter to the next.
 */
#include "KaCoreFixture.h"
#include "KaDbGraph.h"
#include "KaDbGraphStack.h"
#include "KaResultOf.h"

#include <vector>

namespace
{
class Graph : public KaCoreTest
{
protected:
  // Nodes made through the class, added in order; the first is the root.
  std::vector<KaDbGraphNode*> addNodes(int count)
  {
    std::vector<KaDbGraphNode*> nodes;
    for (int i = 0; i < count; ++i)
    {
      KaSmartPtr<KaDbGraphNode> p = KaDbGraphNode::createObject();
      m_graph.addNode(p.get());
      // The raw pointer stays valid after p goes out of scope only because the graph holds a
      // reference of its own.
      nodes.push_back(p.get());
    }
    return nodes;
  }
  // Collects the edges from a node that lie on a cycle, in their stored order, so that a whole
  // list can be compared at once.
  static std::vector<KaDbGraphNode*> cycleOut(const KaDbGraphNode* p)
  {
    std::vector<KaDbGraphNode*> out;
    for (int i = 0; i < p->numCycleOut(); ++i)
      out.push_back(p->cycleOut(i));
    return out;
  }

  KaDbGraph m_graph;
};

TEST_F(Graph, EdgesAreAddedOnceAndRootEdgesMarkTheirTargets)
{
  auto n = addNodes(3);
  EXPECT_FALSE(m_graph.findCycles()) << "new nodes count as off any cycle";
  m_graph.addEdge(n[1], n[2]);
  // This search also clears the dirty flag. Without it the check after the repeated addEdge could
  // not tell whether that call had set the flag.
  EXPECT_FALSE(m_graph.findCycles());
  m_graph.addEdge(n[1], n[2]);
  EXPECT_FALSE(m_graph.isDirty()) << "an existing edge changes nothing";
  EXPECT_EQ(n[1]->numOut(), 1);
  EXPECT_EQ(n[2]->numIn(), 1);

  m_graph.addEdge(n[0], n[1]);
  EXPECT_TRUE(n[1]->isMarkedAs(KaDbGraphNode::kFirstLevel));
  // The mark follows the edge from the root: it goes when the edge goes, even though the node is
  // still in the graph.
  n[0]->removeRefTo(n[1]);
  EXPECT_FALSE(n[1]->isMarkedAs(KaDbGraphNode::kFirstLevel));

  EXPECT_EQ(kaResultOf([&] { n[1]->markAs(0x10); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { n[1]->clear(0x10); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { n[1]->markTree(0x10); }), eInvalidInput);
  // 0x40 is refused for a whole tree but accepted for a single node just below, so markTree allows
  // fewer flags than markAs.
  EXPECT_EQ(kaResultOf([&] { n[1]->markTree(0x40); }), eInvalidInput);
  n[1]->markAs(0x40);
  EXPECT_TRUE(n[1]->isMarkedAs(0x40));
}

TEST_F(Graph, CycleSearch)
{
  struct Case
  {
    std::vector<std::pair<int, int>> edges;
    bool cycles;
    std::vector<std::vector<int>> cycleOut; // per node
  } cases[] = {
      {{{0, 1}, {1, 2}}, false, {{}, {}, {}}},
      {{{0, 1}, {1, 0}, {1, 2}}, true, {{1}, {0}, {}}},
      {{{2, 2}}, true, {{}, {}, {2}}},
  };
  // In the second case 0 and 1 point at each other, while 1 to 2 leads out of the cycle and so is
  // missing from the list of node 1. In the third, node 2 points at itself and is found although
  // no edge leads to it from the root.
  for (const Case& c : cases)
  {
    KaDbGraph graph;
    std::vector<KaDbGraphNode*> n;
    for (int i = 0; i < 3; ++i)
    {
      KaSmartPtr<KaDbGraphNode> p = KaDbGraphNode::createObject();
      graph.addNode(p.get());
      n.push_back(p.get());
    }
    for (auto [from, to] : c.edges)
      n[from]->addRefTo(n[to]);
    EXPECT_EQ(graph.findCycles(), c.cycles);
    for (int i = 0; i < 3; ++i)
    {
      std::vector<KaDbGraphNode*> want;
      for (int j : c.cycleOut[i])
        want.push_back(n[j]);
      EXPECT_EQ(cycleOut(n[i]), want) << "node " << i;
    }
  }
}

TEST_F(Graph, BreakingACycleEdgeKeepsTheAnswerCurrent)
{
  auto n = addNodes(2);
  n[0]->addRefTo(n[1]);
  n[1]->addRefTo(n[0]);
  ASSERT_TRUE(m_graph.findCycles());
  // Taking away 0 to 1 leaves only 1 to 0, which is no cycle. The cycle state is updated at once,
  // so the graph is not dirty before the next search.
  m_graph.breakCycleEdge(n[0], n[1]);
  EXPECT_FALSE(m_graph.isDirty());
  EXPECT_FALSE(n[0]->isCycleNode());
  EXPECT_FALSE(n[1]->isCycleNode());
  EXPECT_FALSE(m_graph.findCycles());
  EXPECT_EQ(n[0]->numOut(), 0);
}

TEST_F(Graph, OutgoingIsOneLevelAndMarkTreeReachesAll)
{
  auto n = addNodes(3);
  n[0]->addRefTo(n[1]);
  n[1]->addRefTo(n[2]);
  n[2]->addRefTo(n[0]);
  KaDbGraphNodeArray list;
  list.append(n[0]);
  // Appends the direct successors of the nodes already listed: n[1] follows n[0], and n[2], two
  // steps away, is left out.
  m_graph.getOutgoing(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], n[1]);
  // Clears the list marks, so that the next walk starts from unmarked nodes.
  m_graph.clearAll(KaDbGraphNode::kListAll);

  KaDbGraphNodeArray marked;
  // The walk goes from 1 to 2 to 0 and stops there, because the edge from 0 leads back to node 1,
  // which is already marked.
  n[1]->markTree(KaDbGraphNode::kVisited, &marked);
  ASSERT_EQ(marked.size(), 3u) << "the cycle ends the walk";
  EXPECT_EQ(marked[0], n[1]);
  EXPECT_EQ(marked[1], n[2]);
  EXPECT_EQ(marked[2], n[0]);
}

TEST_F(Graph, OwnershipAndIndexErrors)
{
  EXPECT_EQ(m_graph.rootNode(), nullptr);
  EXPECT_EQ(kaResultOf([&] { m_graph.node(0); }), eInvalidIndex);
  auto n = addNodes(1);
  KaDbGraph other;
  // Held here as well as by the other graph, so the node outlives delNode and can be offered to a
  // graph again.
  KaSmartPtr<KaDbGraphNode> pForeign = KaDbGraphNode::createObject();
  other.addNode(pForeign.get());
  EXPECT_EQ(kaResultOf([&] { m_graph.delNode(pForeign.get()); }), eInvalidOwnerObject);
  // The refused deletion must not have taken the node out of the graph that owns it.
  EXPECT_EQ(other.numNodes(), 1);
  EXPECT_EQ(kaResultOf([&] { m_graph.addNode(pForeign.get()); }), eInvalidOwnerObject);
  EXPECT_EQ(kaResultOf([&] { m_graph.addEdge(n[0], pForeign.get()); }), eInvalidOwnerObject);
  other.delNode(pForeign.get());
  EXPECT_EQ(kaResultOf([&] { other.addNode(pForeign.get()); }), eInvalidOwnerObject) << "a node joins one graph in its life";

  KaDbGraphStack stack;
  // An empty stack answers with null instead of throwing.
  EXPECT_EQ(stack.pop(), nullptr);
  EXPECT_EQ(stack.top(), nullptr);
}
} // namespace
