/*
 * Keeps free pages in an unbalanced binary search tree ordered by gap size. Insertion and exact
 * search descend by the same comparison, smaller to the left and the rest to the right, and
 * deletion relinks subtrees so that this order holds. The tree allocates its nodes in insertNode()
 * and frees them in deleteNode() or clear(), after which pointers to them are invalid.
 */
#include "GapsTree.h"
#include "KaError.h"

namespace IncSaveNamespace
{
GapsTree::~GapsTree()
{
  clear();
}

GapsTreeNode* GapsTree::insertNode(KaUInt32 gapSize, KaUInt32 position)
{
  auto* pNew = new GapsTreeNode(gapSize, position);
  GapsTreeNode* pParent = nullptr;
  // Ends with pParent at the node whose empty side takes the new one. With 50 at the root and 80
  // to its right, a new 50 goes right, then left, and hangs to the left of 80.
  for (GapsTreeNode* pAt = m_pRoot; pAt; pAt = gapSize < pAt->m_gapSize ? pAt->m_pLeft : pAt->m_pRight)
    pParent = pAt;
  pNew->m_pParent = pParent;
  if (!pParent)
    m_pRoot = pNew;
  else if (gapSize < pParent->m_gapSize)
    pParent->m_pLeft = pNew;
  else
    pParent->m_pRight = pNew;
  m_pLastInserted = pNew;
  ++m_nodes;
  return pNew;
}

GapsTreeNode* GapsTree::findNodeIfGapSizeEqual(KaUInt32 gapSize) const
{
  for (GapsTreeNode* pAt = m_pRoot; pAt; pAt = gapSize < pAt->m_gapSize ? pAt->m_pLeft : pAt->m_pRight)
    if (pAt->m_gapSize == gapSize)
      return pAt;
  return nullptr;
}

GapsTreeNode* GapsTree::findNodeIfGapSizeGreaterOrEqual(KaUInt32 gapSize) const
{
  // Going right never lowers the size, so the chain ends at the largest gap and null means that
  // nothing fits. With 40 at the root, 90 to its right and 60 left of 90, a request for 50 returns
  // 90.
  for (GapsTreeNode* pAt = m_pRoot; pAt; pAt = pAt->m_pRight)
    if (pAt->m_gapSize >= gapSize)
      return pAt;
  return nullptr;
}

void GapsTree::replaceInParent(GapsTreeNode* pOld, GapsTreeNode* pNew)
{
  GapsTreeNode* pParent = pOld->m_pParent;
  if (!pParent)
    m_pRoot = pNew;
  else if (pParent->m_pLeft == pOld)
    pParent->m_pLeft = pNew;
  else
    pParent->m_pRight = pNew;
  if (pNew)
    pNew->m_pParent = pParent;
}

void GapsTree::deleteNode(GapsTreeNode* pNode)
{
  if (!pNode)
    return;
  // A node of another tree would leave both trees broken.
  const GapsTreeNode* pTop = pNode;
  while (pTop->m_pParent)
    pTop = pTop->m_pParent;
  if (pTop != m_pRoot)
    throw KaError(eInvalidInput, KaString(L"the gap node is not in this tree"));

  if (!pNode->m_pRight)
    replaceInParent(pNode, pNode->m_pLeft);
  else
  {
    if (pNode->m_pLeft)
    {
      // Everything in the left subtree is smaller than everything in the right one, so it can hang
      // below the right side's smallest node. Deleting 50 with 30 on its left, 80 on its right and
      // 60 left of 80 puts 30 under 60 and 80 in the place of 50.
      GapsTreeNode* pLeftmost = pNode->m_pRight->getLeftmostNodeOfSubtree();
      pLeftmost->m_pLeft = pNode->m_pLeft;
      pNode->m_pLeft->m_pParent = pLeftmost;
    }
    replaceInParent(pNode, pNode->m_pRight);
  }
  if (m_pLastInserted == pNode)
    m_pLastInserted = nullptr;
  delete pNode;
  --m_nodes;
}

void GapsTree::clear()
{
  // Without recursion: a tree built from sizes in order is one long chain.
  GapsTreeNode* pAt = m_pRoot;
  while (pAt)
  {
    if (pAt->m_pLeft)
      pAt = pAt->m_pLeft;
    else if (pAt->m_pRight)
      pAt = pAt->m_pRight;
    else
    {
      // Only leaves are freed. The parent's link is cleared first, or the walk would step back
      // into the freed node.
      GapsTreeNode* pParent = pAt->m_pParent;
      if (pParent)
        (pParent->m_pLeft == pAt ? pParent->m_pLeft : pParent->m_pRight) = nullptr;
      delete pAt;
      pAt = pParent;
    }
  }
  m_pRoot = nullptr;
  m_pLastInserted = nullptr;
  m_nodes = 0;
}

KaUInt64 GapsTree::getTotalSizeOfGaps() const
{
  return m_pRoot ? m_pRoot->getTotalSizeOfSubtreeGaps(m_pPagesMap) : 0;
}
} // namespace IncSaveNamespace
