/*
 * A stack over the node array that tolerates misuse: a negative initial length becomes 0, and
 * popping when empty gives null.
 */
#include "KaDbGraphStack.h"

KaDbGraphStack::KaDbGraphStack(int initPhysicalLength, int growLength)
    : m_nodes(static_cast<KaUInt32>(initPhysicalLength < 0 ? 0 : initPhysicalLength), growLength)
{
}

KaDbGraphNode* KaDbGraphStack::pop()
{
  if (m_nodes.empty())
    return nullptr;
  KaDbGraphNode* pNode = m_nodes.last();
  m_nodes.removeLast();
  return pNode;
}
