#ifndef GAPS_TREE_H
#define GAPS_TREE_H

#include "GapsTreeNode.h"

namespace IncSaveNamespace
{
// The free pages of a drawing file by size, to find one that a page to be written fits into. A plain
// binary search tree, never rebalanced; equal sizes go to the right. It owns its nodes. A tree made on
// a page map counts the page sizes of the nodes' entries as the gaps' sizes.
class KA_EXPORT GapsTree
{
public:
  explicit GapsTree(const PagesMapList* pPagesMap = nullptr) : m_pPagesMap(pPagesMap) {}
  GapsTree(const GapsTree&) = delete;
  GapsTree& operator=(const GapsTree&) = delete;
  virtual ~GapsTree();

  GapsTreeNode* insertNode(KaUInt32 gapSize, KaUInt32 position);
  // The first node of exactly that size on the search path, or null.
  GapsTreeNode* findNodeIfGapSizeEqual(KaUInt32 gapSize) const;
  // The first node at least that large among the root and its chain of right children, or null. It
  // finds a fitting gap whenever there is one, not necessarily the smallest.
  GapsTreeNode* findNodeIfGapSizeGreaterOrEqual(KaUInt32 gapSize) const;
  // Unlinks and frees a node of this tree; nothing for null.
  void deleteNode(GapsTreeNode* pNode);
  void clear();

  GapsTreeNode* getRoot() const { return m_pRoot; }
  // Kept for the file module.
  GapsTreeNode* getLastInserted() const { return m_pLastInserted; }
  KaUInt32 getNodesQty() const { return m_nodes; }
  KaUInt64 getTotalSizeOfGaps() const;

private:
  // Puts pNew where pOld hangs (under pOld's parent, or as the root).
  void replaceInParent(GapsTreeNode* pOld, GapsTreeNode* pNew);

  const PagesMapList* m_pPagesMap;
  GapsTreeNode* m_pRoot = nullptr;
  GapsTreeNode* m_pLastInserted = nullptr;
  KaUInt32 m_nodes = 0;
};
} // namespace IncSaveNamespace

#endif
