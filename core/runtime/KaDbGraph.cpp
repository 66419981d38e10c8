/*
 * Keeps counted nodes and their edges, and finds cycles by peeling off leaves, nodes with no
 * remaining incoming or no remaining outgoing edge. The search works on copies of the edge lists,
 * so the real edges survive it. m_nonCycleCount counts the peeled nodes and is meaningful only
 * while m_dirty is false; edits either keep it right or set the graph dirty for a new search.
 */
#include "KaDbGraph.h"

#include "KaDbGraphStack.h"
#include "KaError.h"

KaDbGraph::~KaDbGraph()
{
  reset();
}

void KaDbGraph::checkOwned(const KaDbGraphNode* pFrom, const KaDbGraphNode* pTo) const
{
  if (!pFrom || !pTo)
    throw KaError(eNullObjectPointer);
  if (pFrom->owner() != this || pTo->owner() != this)
    throw KaError(eInvalidOwnerObject);
}

void KaDbGraph::addNode(KaDbGraphNode* pNode)
{
  if (!pNode)
    throw KaError(eNullObjectPointer);
  // Throws for a node that already has an owner, before the list or the count changes.
  pNode->setOwner(this);
  m_nodes.append(pNode);
  pNode->addRef();
  // A node without edges cannot lie on a cycle, so a clean graph stays clean.
  ++m_nonCycleCount;
}

void KaDbGraph::delNode(KaDbGraphNode* pNode)
{
  if (!pNode)
    throw KaError(eNullObjectPointer);
  KaUInt32 index = 0;
  if (pNode->owner() != this || !m_nodes.find(pNode, index))
    throw KaError(eInvalidOwnerObject);
  m_nodes.removeAt(index);
  // Neighbours hold plain pointers, so the edges must go before release() can destroy the node.
  pNode->disconnectAll();
  pNode->release();
  // disconnectAll() sets the graph dirty for a cycle node, so a graph still clean here has lost a
  // node that was counted.
  if (!m_dirty)
    --m_nonCycleCount;
}

void KaDbGraph::addEdge(KaDbGraphNode* pFrom, KaDbGraphNode* pTo)
{
  checkOwned(pFrom, pTo);
  if (pFrom->m_outgoing.contains(pTo))
    return;
  pFrom->m_outgoing.append(pTo);
  if (pFrom == rootNode())
    pTo->setMarkBits(KaDbGraphNode::kFirstLevel, true);
  pTo->m_incoming.append(pFrom);
  m_dirty = true;
}

void KaDbGraph::reset()
{
  for (KaDbGraphNode* pNode : m_nodes)
    pNode->release();
  m_nodes.clear();
}

void KaDbGraph::pushLeaf(KaDbGraphNode* pNode, KaDbGraphStack& stack)
{
  // kSelected means already on the stack and prevents a second push and a double count. A mark
  // left by getOutgoing() would also keep a node out, so clear it before a search.
  if (!pNode->isMarkedAs(KaDbGraphNode::kSelected) && (pNode->m_cycleIn.empty() || pNode->m_cycleOut.empty()))
  {
    stack.push(pNode);
    pNode->setMarkBits(KaDbGraphNode::kSelected, true);
  }
}

void KaDbGraph::pushLeafInit(KaDbGraphNode* pNode, KaDbGraphStack& stack)
{
  pNode->m_cycleIn = pNode->m_incoming;
  pNode->m_cycleOut = pNode->m_outgoing;
  pushLeaf(pNode, stack);
}

bool KaDbGraph::findCycles(KaDbGraphNode* pStart)
{
  if (m_dirty)
  {
    KaDbGraphStack stack(numNodes(), 8);
    m_nonCycleCount = 0;
    clearAllCycles();
    if (pStart)
    {
      if (pStart->owner() != this)
        throw KaError(eInvalidOwnerObject);
      pushLeafInit(pStart, stack);
    }
    // All working lists must be filled before peeling starts, as removeLeaves() edits those of the
    // neighbours.
    for (KaDbGraphNode* pNode : m_nodes)
      pushLeafInit(pNode, stack);
    removeLeaves(stack);
    m_dirty = false;
  }
  // With A->B, B->A and B->C only C is peeled, so 1 < 3 reports a cycle.
  return static_cast<KaUInt32>(m_nonCycleCount) < m_nodes.size();
}

void KaDbGraph::removeLeaves(KaDbGraphStack& stack)
{
  while (!stack.isEmpty())
  {
    ++m_nonCycleCount;
    KaDbGraphNode* pNode = stack.pop();
    pNode->setMarkBits(KaDbGraphNode::kSelected, false);
    while (!pNode->m_cycleIn.empty())
    {
      KaDbGraphNode* pPred = pNode->m_cycleIn.last();
      // Losing this edge may turn the neighbour into a leaf, which is how peeling spreads along a
      // chain.
      pPred->m_cycleOut.remove(pNode);
      pushLeaf(pPred, stack);
      pNode->m_cycleIn.removeLast();
    }
    while (!pNode->m_cycleOut.empty())
    {
      KaDbGraphNode* pSucc = pNode->m_cycleOut.last();
      pSucc->m_cycleIn.remove(pNode);
      pushLeaf(pSucc, stack);
      pNode->m_cycleOut.removeLast();
    }
  }
}

// Expects an edge that the last search left in the cycle lists, because removeLeaves() counts
// every node it pops.
void KaDbGraph::breakCycleEdge(KaDbGraphNode* pFrom, KaDbGraphNode* pTo)
{
  checkOwned(pFrom, pTo);
  pFrom->m_outgoing.remove(pTo);
  pTo->m_incoming.remove(pFrom);
  pFrom->m_cycleOut.remove(pTo);
  pTo->m_cycleIn.remove(pFrom);
  // On a clean graph peeling resumes from the two ends only, which spares a full search.
  if (!m_dirty)
  {
    KaDbGraphStack stack(0, 8);
    pushLeaf(pFrom, stack);
    pushLeaf(pTo, stack);
    removeLeaves(stack);
  }
}

void KaDbGraph::getOutgoing(KaDbGraphNodeArray& list)
{
  // The size is taken before appending, so one call goes a single level deep.
  const KaUInt32 count = list.size();
  for (KaUInt32 i = 0; i < count; ++i)
  {
    KaDbGraphNode* pNode = list[i];
    pNode->setMarkBits(KaDbGraphNode::kSelected, true);
    for (KaDbGraphNode* pSucc : pNode->m_outgoing)
      if (!pSucc->isMarkedAs(KaDbGraphNode::kSelected) && !pSucc->isMarkedAs(KaDbGraphNode::kInList))
      {
        pSucc->setMarkBits(KaDbGraphNode::kInList, true);
        list.append(pSucc);
      }
  }
}

void KaDbGraph::clearAll(KaUInt8 mark)
{
  for (KaDbGraphNode* pNode : m_nodes)
    pNode->clear(mark);
}

void KaDbGraph::clearAllCycles()
{
  for (KaDbGraphNode* pNode : m_nodes)
  {
    pNode->m_cycleIn.setPhysicalLength(0);
    pNode->m_cycleOut.setPhysicalLength(0);
  }
}
