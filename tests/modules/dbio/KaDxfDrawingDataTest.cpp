#include "KaDxfDrawingData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Places by handle, given in any order: each handle finds the first place given it, others none.
TEST(DxfDrawingData, OrdinalsFindTheFirstPlaceOfAHandleInAnyOrder)
{
  KaDxfDrawingData::Ordinals ordinals;
  const std::pair<KaUInt64, KaUInt32> given[] = {{0x20, 0}, {0x21, 1}, {0x5, 2}, {0x30, 3}, {0x21, 4}, {0x1, 5}};
  for (const auto& [handle, ordinal] : given)
    ordinals.emplace(handle, ordinal);
  const std::pair<KaUInt64, KaUInt32> expected[] = {{0x1, 5}, {0x5, 2}, {0x20, 0}, {0x21, 1}, {0x30, 3}};
  for (const auto& [handle, ordinal] : expected)
  {
    const auto at = ordinals.find(handle);
    ASSERT_NE(at, ordinals.end()) << handle;
    EXPECT_EQ(at->second, ordinal) << handle;
  }
  EXPECT_EQ(ordinals.find(0x22), ordinals.end());
  EXPECT_EQ(ordinals.size(), 5u);
  ordinals[0x22] = 9;
  ordinals[0x5] = 7;
  EXPECT_EQ(ordinals.find(0x22)->second, 9u);
  EXPECT_EQ(ordinals.find(0x5)->second, 7u);
  EXPECT_EQ(ordinals.find(0x30)->second, 3u);
}

// Pairs in a few rising runs are merged, in many runs sorted: either way as a stable sort of the pairs given.
TEST(DxfDrawingData, OrdinalsInRunsOrNotFindAsAStableSortDoes)
{
  for (const int runs : {2, 3, 16, 17, 40})
  {
    KaDxfDrawingData::Ordinals ordinals;
    std::vector<std::pair<KaUInt64, KaUInt32>> given;
    for (int r = 0; r < runs; ++r)
      for (int i = 0; i < 25; ++i)
        given.push_back({static_cast<KaUInt64>(1 + (i * 7 + r * 3) % 60 + i), static_cast<KaUInt32>(given.size())});
    for (const auto& [handle, ordinal] : given)
      ordinals.emplace(handle, ordinal);
    auto expected = given;
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    expected.erase(std::unique(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                   expected.end());
    const auto none = ordinals.find(0); // the first lookup sorts: end() after it
    EXPECT_TRUE(none == ordinals.end()) << runs;
    EXPECT_EQ(ordinals.size(), expected.size()) << runs;
    for (const auto& [handle, ordinal] : expected)
    {
      const auto at = ordinals.find(handle);
      ASSERT_NE(at, ordinals.end()) << runs << " " << handle;
      EXPECT_EQ(at->second, ordinal) << runs << " " << handle;
    }
  }
}

TEST(DxfDrawingData, EntitySectionsKeepTheFirstSectionOfAPlace)
{
  KaDxfDrawingData::EntitySections sections;
  EXPECT_EQ(sections.of(0), -1);
  sections.emplace(3, 2);
  sections.emplace(3, 1);
  sections[5] = 1;
  EXPECT_EQ(sections.of(3), 2);
  EXPECT_EQ(sections.of(5), 1);
  EXPECT_EQ(sections.of(4), -1);
  EXPECT_EQ(sections.of(6), -1);
}

// The lookup that goes on from the place of the last one finds what the binary search finds, whatever
// the order of the lookups: rising (the writer's), with gaps, falling, missing handles, past the ends.
TEST(DxfDrawingData, OrdinalsFoundFromAHintAsWithout)
{
  KaDxfDrawingData::Ordinals ordinals;
  for (KaUInt32 i = 0; i < 40; ++i)
    ordinals.emplace(0x10 + 3 * i, i);
  const std::vector<KaUInt64> orders[] = {
      {0x10, 0x13, 0x16, 0x19, 0x1C, 0x1F},
      {0x10, 0x40, 0x41, 0x43, 0x85, 0x86, 0x200},
      {0x85, 0x40, 0x13, 0x10, 0x1, 0x0},
      {0x1, 0x10, 0x11, 0x12, 0x13, 0x7F, 0x85, 0x10, 0x85},
  };
  for (const auto& order : orders)
  {
    std::size_t hint = 0;
    for (KaUInt64 handle : order)
    {
      const auto expected = ordinals.find(handle);
      const auto at = ordinals.find(handle, hint);
      ASSERT_EQ(at, expected) << handle;
    }
  }
}
