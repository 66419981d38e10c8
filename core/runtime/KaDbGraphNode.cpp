/*
 * Keeps both ends of each edge in step and tells the owning graph when a change makes its last
 * cycle search stale. Marks are bits that callers set and clear, except kFirstLevel, which only
 * the edge code changes through setMarkBits().
 */
#include "KaDbGraphNode.h"

#include "KaDbGraph.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"
#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGraphNode, KaRxObject, {
  KaSmartPtr<KaDbGraphNode> p = KaRxObjectImpl<KaDbGraphNode>::createObject();
  return KaRxObjectPtr(p.get());
});

KaDbGraphNode::~KaDbGraphNode() = default;

void KaDbGraphNode::setOwner(KaDbGraph* pOwner)
{
  // The owner is set once; even the same graph is refused, which stops a node from being added
  // twice.
  if (m_pOwner)
    throw KaError(eInvalidOwnerObject);
  m_pOwner = pOwner;
}

void KaDbGraphNode::markAs(KaUInt8 mark)
{
  if (mark & kFirstLevel)
    throw KaError(eInvalidInput);
  m_marks |= mark;
}

void KaDbGraphNode::clear(KaUInt8 mark)
{
  if (mark & kFirstLevel)
    throw KaError(eInvalidInput);
  m_marks &= static_cast<KaUInt8>(~mark);
}

void KaDbGraphNode::markTree(KaUInt8 mark, KaDbGraphNodeArray* pList)
{
  // 0x40 fails as above 0x2F, and 0x30 fails because it contains 0x10.
  if ((mark & kFirstLevel) || mark > kAll)
    throw KaError(eInvalidInput);
  // An explicit stack: a long chain of references must not exhaust the call stack.
  KaDbGraphNodeArray pending;
  pending.append(this);
  while (!pending.empty())
  {
    KaDbGraphNode* pNode = pending.last();
    pending.removeLast();
    // A node can be pending several times, so the test is made on popping and lists it once. A
    // start node that already has the mark ends the walk at once.
    if (pNode->isMarkedAs(mark))
      continue;
    pNode->m_marks |= mark;
    if (pList)
      pList->append(pNode);
    // Reversed so that successors are visited in their order, as a recursive walk would.
    for (KaUInt32 i = pNode->m_outgoing.size(); i-- > 0;)
      if (pNode->m_outgoing[i])
        pending.append(pNode->m_outgoing[i]);
  }
}

void KaDbGraphNode::addRefTo(KaDbGraphNode* pTo)
{
  if (!m_pOwner)
    throw KaError(eInvalidOwnerObject);
  m_pOwner->addEdge(this, pTo);
  // addEdge() returns early for an existing edge, so a repeated reference sets the graph dirty
  // only here.
  m_pOwner->setDirty();
}

void KaDbGraphNode::removeRefTo(KaDbGraphNode* pTo)
{
  if (!pTo)
    throw KaError(eNullObjectPointer);
  if (!m_pOwner || m_pOwner != pTo->m_pOwner)
    throw KaError(eInvalidOwnerObject);
  m_outgoing.remove(pTo);
  pTo->m_incoming.remove(this);
  // If either end was peeled off, the edge was in no cycle list and the last search still holds.
  if (!m_pOwner->isDirty() && isCycleNode() && pTo->isCycleNode())
    m_pOwner->setDirty();
  if (m_pOwner->rootNode() == this)
    pTo->setMarkBits(kFirstLevel, false);
}

void KaDbGraphNode::disconnectAll()
{
  if (!m_pOwner)
    throw KaError(eInvalidOwnerObject);
  // Other nodes' cycle lists may still point here, so the next search must rebuild them.
  if (!m_pOwner->isDirty() && isCycleNode())
    m_pOwner->setDirty();
  while (!m_incoming.empty())
  {
    m_incoming.last()->m_outgoing.remove(this);
    m_incoming.removeLast();
  }
  while (!m_outgoing.empty())
  {
    m_outgoing.last()->m_incoming.remove(this);
    m_outgoing.removeLast();
  }
}
