#ifndef GAPS_TREE_NODE_H
#define GAPS_TREE_NODE_H

#include "KaRootExport.h"
#include "PagesMapEntry.h"

namespace IncSaveNamespace
{
// One free page of a drawing file in the gap tree: its size is the tree's key, its value the position
// of the gap's page entry in the page map list. The tree owns and links its nodes.
class KA_EXPORT GapsTreeNode
{
public:
  GapsTreeNode(KaUInt32 gapSize, KaUInt32 position) : m_gapSize(gapSize), m_position(position) {}

  KaUInt32 getGapSize() const { return m_gapSize; }
  KaUInt32 getNodeValue() const { return m_position; }
  GapsTreeNode* getLeft() const { return m_pLeft; }
  GapsTreeNode* getRight() const { return m_pRight; }
  GapsTreeNode* getParent() const { return m_pParent; }

  // The node itself when it has no child on that side.
  GapsTreeNode* getLeftmostNodeOfSubtree();
  GapsTreeNode* getRightmostNodeOfSubtree();
  // The sizes of the node and everything below it: with a page map, the page sizes of the nodes' page
  // entries (a position outside the map fails with eInvalidIndex), else the nodes' own sizes.
  KaUInt64 getTotalSizeOfSubtreeGaps(const PagesMapList* pPagesMap = nullptr) const;

private:
  friend class GapsTree;

  KaUInt32 m_gapSize;
  KaUInt32 m_position;
  GapsTreeNode* m_pLeft = nullptr;
  GapsTreeNode* m_pRight = nullptr;
  GapsTreeNode* m_pParent = nullptr;
};
} // namespace IncSaveNamespace

#endif
