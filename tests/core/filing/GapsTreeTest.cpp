/*
 * Exercises a binary tree of gaps ordered by size, where smaller sizes go left and equal or larger
 * ones go right. Searches follow a single path down from the root, and deletion relinks the
 * neighbours without rebalancing, so the shape after each step can be predicted and is checked
 * link by link. A tree built on a page map adds up the sizes of the map's entries instead of its
 * own.
 */
#include "GapsTree.h"
#include "KaError.h"

#include <gtest/gtest.h>

using namespace IncSaveNamespace;

namespace
{
// The tree of sizes 10, 5, 20, 20 at positions 0 to 3: 10 at the root, 5 left, the first 20 right and
// the second 20 right of the first.
class GapsTreeShape : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The insertion order fixes the shape, so reordering these calls would break the link checks
    // in the tests.
    m_p10 = m_tree.insertNode(10, 0);
    m_p5 = m_tree.insertNode(5, 1);
    m_p20 = m_tree.insertNode(20, 2);
    m_p20b = m_tree.insertNode(20, 3);
  }
  GapsTree m_tree;
  GapsTreeNode* m_p10 = nullptr;
  GapsTreeNode* m_p5 = nullptr;
  GapsTreeNode* m_p20 = nullptr;
  GapsTreeNode* m_p20b = nullptr;
};

PagesMapList pagesOfSizes(std::initializer_list<KaUInt32> sizes)
{
  PagesMapList map;
  KaInt32 id = 1;
  for (KaUInt32 size : sizes)
    map.push_back(KaSharedPtr<PagesMapEntry>(new PagesMapEntry(id++, size, 0)));
  return map;
}
} // namespace

TEST_F(GapsTreeShape, EqualSizesGoRight)
{
  EXPECT_EQ(m_tree.getRoot(), m_p10);
  EXPECT_EQ(m_tree.getNodesQty(), 4u);
  EXPECT_EQ(m_tree.getLastInserted(), m_p20b);
  EXPECT_EQ(m_p10->getLeft(), m_p5);
  EXPECT_EQ(m_p10->getRight(), m_p20);
  EXPECT_EQ(m_p20->getRight(), m_p20b);
  EXPECT_EQ(m_p20->getLeft(), nullptr);
  EXPECT_EQ(m_p20b->getParent(), m_p20);
  EXPECT_EQ(m_p5->getParent(), m_p10);
  EXPECT_EQ(m_p10->getParent(), nullptr);
  EXPECT_EQ(m_p20b->getNodeValue(), 3u);
  EXPECT_EQ(m_p10->getLeftmostNodeOfSubtree(), m_p5);
  EXPECT_EQ(m_p10->getRightmostNodeOfSubtree(), m_p20b);
  EXPECT_EQ(m_p5->getLeftmostNodeOfSubtree(), m_p5);
}

TEST_F(GapsTreeShape, FindsAGapLargeEnoughAlongTheRightChain)
{
  const struct
  {
    KaUInt32 size;
    GapsTreeNode* expected;
  } cases[] = {
      {6, m_p10},
      {1, m_p10}, // not the smallest fitting gap: 5 is passed over
      {10, m_p10},
      {11, m_p20},
      {20, m_p20},
  };
  // The search takes the first node that is large enough and otherwise steps right, since what
  // lies left of a node that is too small is smaller still: 11 fails at 10 and stops at the first
  // 20.
  for (const auto& c : cases)
    EXPECT_EQ(m_tree.findNodeIfGapSizeGreaterOrEqual(c.size), c.expected) << c.size;
  EXPECT_EQ(m_tree.findNodeIfGapSizeGreaterOrEqual(21), nullptr);
}

TEST_F(GapsTreeShape, FindsAnEqualGapOnTheSearchPath)
{
  EXPECT_EQ(m_tree.findNodeIfGapSizeEqual(5), m_p5);
  EXPECT_EQ(m_tree.findNodeIfGapSizeEqual(10), m_p10);
  EXPECT_EQ(m_tree.findNodeIfGapSizeEqual(20), m_p20);
  // 7 goes left at 10 and right at 5, where the path ends; 30 runs off the right chain.
  EXPECT_EQ(m_tree.findNodeIfGapSizeEqual(7), nullptr);
  EXPECT_EQ(m_tree.findNodeIfGapSizeEqual(30), nullptr);
}

TEST_F(GapsTreeShape, DeletingTheRootWithBothChildrenLiftsTheRightChild)
{
  // The first 20 has no left child and so is itself the leftmost node of the right subtree;
  // everything left of 10 is smaller than it, which keeps the order.
  m_tree.deleteNode(m_p10);
  EXPECT_EQ(m_tree.getRoot(), m_p20);
  EXPECT_EQ(m_p20->getParent(), nullptr);
  // The left subtree hangs under the leftmost node of the right subtree.
  EXPECT_EQ(m_p20->getLeft(), m_p5);
  EXPECT_EQ(m_p5->getParent(), m_p20);
  EXPECT_EQ(m_p20->getRight(), m_p20b);
  EXPECT_EQ(m_tree.getNodesQty(), 3u);
  EXPECT_EQ(m_tree.findNodeIfGapSizeEqual(5), m_p5);
}

TEST_F(GapsTreeShape, LeftSubtreeGoesUnderTheLeftmostOfADeeperRightSubtree)
{
  GapsTreeNode* p15 = m_tree.insertNode(15, 4); // left of the first 20
  m_tree.deleteNode(m_p10);
  EXPECT_EQ(m_tree.getRoot(), m_p20);
  // 15 is now the smallest node on the right, so 5 goes below it and not directly below 20.
  EXPECT_EQ(p15->getLeft(), m_p5);
  EXPECT_EQ(m_p5->getParent(), p15);
}

TEST_F(GapsTreeShape, DeletingALeafOrANodeWithOneChild)
{
  m_tree.deleteNode(m_p5); // leaf
  EXPECT_EQ(m_p10->getLeft(), nullptr);
  m_tree.deleteNode(m_p20); // right child only
  EXPECT_EQ(m_p10->getRight(), m_p20b);
  EXPECT_EQ(m_p20b->getParent(), m_p10);
  EXPECT_EQ(m_tree.getLastInserted(), m_p20b);
  m_tree.deleteNode(m_p20b); // the last inserted goes too
  // The mark is cleared, not moved back to an earlier insertion.
  EXPECT_EQ(m_tree.getLastInserted(), nullptr);
  EXPECT_EQ(m_tree.getNodesQty(), 1u);
  m_tree.deleteNode(nullptr);
  EXPECT_EQ(m_tree.getNodesQty(), 1u);
}

TEST_F(GapsTreeShape, DeletingANodeWithOnlyALeftChild)
{
  GapsTreeNode* p3 = m_tree.insertNode(3, 4);
  m_tree.deleteNode(m_p5);
  EXPECT_EQ(m_p10->getLeft(), p3);
  EXPECT_EQ(p3->getParent(), m_p10);
  m_tree.deleteNode(m_p10); // root with a left and a right child chain
  // The first 20 now has 3 on its left and the second 20 on its right, so the second becomes the
  // root with 3 below it; deleting that one leaves 3 alone.
  m_tree.deleteNode(m_p20);
  m_tree.deleteNode(m_p20b);
  EXPECT_EQ(m_tree.getRoot(), p3);
  EXPECT_EQ(p3->getParent(), nullptr);
}

TEST_F(GapsTreeShape, ANodeOfAnotherTreeIsRefused)
{
  GapsTree other;
  GapsTreeNode* pForeign = other.insertNode(10, 0);
  other.insertNode(12, 1);
  try
  {
    m_tree.deleteNode(other.findNodeIfGapSizeEqual(12));
    FAIL() << "deleted a node of another tree";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  EXPECT_EQ(m_tree.getNodesQty(), 4u);
  EXPECT_EQ(other.getNodesQty(), 2u);
  EXPECT_EQ(pForeign->getRight()->getGapSize(), 12u);
}

TEST_F(GapsTreeShape, ClearLeavesAnEmptyTreeThatCanBeFilledAgain)
{
  m_tree.clear();
  EXPECT_EQ(m_tree.getRoot(), nullptr);
  EXPECT_EQ(m_tree.getLastInserted(), nullptr);
  EXPECT_EQ(m_tree.getNodesQty(), 0u);
  EXPECT_EQ(m_tree.getTotalSizeOfGaps(), 0u);
  EXPECT_EQ(m_tree.findNodeIfGapSizeGreaterOrEqual(1), nullptr);
  GapsTreeNode* pNode = m_tree.insertNode(7, 0);
  EXPECT_EQ(m_tree.getRoot(), pNode);
  EXPECT_EQ(m_tree.getNodesQty(), 1u);
}

TEST_F(GapsTreeShape, TotalSizeAddsEveryGap)
{
  EXPECT_EQ(m_tree.getTotalSizeOfGaps(), 55u);
  // The subtree total counts the node itself: 20 + 20.
  EXPECT_EQ(m_p20->getTotalSizeOfSubtreeGaps(), 40u);
  EXPECT_EQ(m_p5->getTotalSizeOfSubtreeGaps(), 5u);
}

TEST(GapsTree, TotalSizeOnAPageMapTakesThePageEntriesSizes)
{
  PagesMapList map = pagesOfSizes({0x1000, 0x80000000u, 0x80000000u});
  GapsTree tree(&map);
  // Nodes are summed, not map entries, so three entries and no node give 0.
  EXPECT_EQ(tree.getTotalSizeOfGaps(), 0u);
  // The gap sizes 1, 2 and 3 are ignored in the total; positions 0 to 2 pick the entries of
  // 0x1000, 0x80000000 and 0x80000000.
  tree.insertNode(1, 0);
  tree.insertNode(2, 1);
  tree.insertNode(3, 2);
  // Beyond 32 bits.
  EXPECT_EQ(tree.getTotalSizeOfGaps(), 0x100001000ull);
  tree.insertNode(4, 3); // no such entry
  EXPECT_THROW(tree.getTotalSizeOfGaps(), KaError);
}
