#include "GapsTreeNode.h"
#include "KaError.h"

#include <vector>

namespace IncSaveNamespace
{
GapsTreeNode* GapsTreeNode::getLeftmostNodeOfSubtree()
{
  GapsTreeNode* pNode = this;
  while (pNode->m_pLeft)
    pNode = pNode->m_pLeft;
  return pNode;
}

GapsTreeNode* GapsTreeNode::getRightmostNodeOfSubtree()
{
  GapsTreeNode* pNode = this;
  while (pNode->m_pRight)
    pNode = pNode->m_pRight;
  return pNode;
}

KaUInt64 GapsTreeNode::getTotalSizeOfSubtreeGaps(const PagesMapList* pPagesMap) const
{
  // The tree is never rebalanced: sizes that arrive in order make it a chain as long as the file has
  // gaps, too deep for recursion.
  KaUInt64 total = 0;
  std::vector<const GapsTreeNode*> pending{this};
  while (!pending.empty())
  {
    const GapsTreeNode* pNode = pending.back();
    pending.pop_back();
    if (pPagesMap)
    {
      if (pNode->m_position >= pPagesMap->size() || (*pPagesMap)[pNode->m_position].isNull())
        throw KaError(eInvalidIndex, KaString().format(L"gap node at page map position %u", pNode->m_position));
      total += (*pPagesMap)[pNode->m_position]->getPageSize();
    }
    else
      total += pNode->m_gapSize;
    if (pNode->m_pLeft)
      pending.push_back(pNode->m_pLeft);
    if (pNode->m_pRight)
      pending.push_back(pNode->m_pRight);
  }
  return total;
}
} // namespace IncSaveNamespace
