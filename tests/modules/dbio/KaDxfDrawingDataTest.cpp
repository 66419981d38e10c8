#include "KaDxfDrawingData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
    EXPECT_EQ(ordinals.find(handle), ordinal) << handle;
  EXPECT_EQ(ordinals.find(0x22), KaDxfDrawingData::Ordinals::kNone);
  EXPECT_EQ(ordinals.size(), 5u);
  // Given after a lookup: a new handle is found, a known one keeps its first place.
  ordinals.emplace(0x22, 9);
  ordinals.emplace(0x5, 7);
  EXPECT_EQ(ordinals.find(0x22), 9u);
  EXPECT_EQ(ordinals.find(0x5), 2u);
  EXPECT_EQ(ordinals.find(0x30), 3u);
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
    EXPECT_EQ(ordinals.find(0), KaDxfDrawingData::Ordinals::kNone) << runs; // the first lookup merges
    EXPECT_EQ(ordinals.size(), expected.size()) << runs;
    for (const auto& [handle, ordinal] : expected)
      EXPECT_EQ(ordinals.find(handle), ordinal) << runs << " " << handle;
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

// The cursor, going on from the place of the last lookup, finds what a lookup afresh finds, whatever
// the order of the lookups: rising (the writer's), with gaps, falling, missing handles, past the ends.
TEST(DxfDrawingData, OrdinalsFoundByACursorAsWithout)
{
  KaDxfDrawingData::Ordinals ordinals;
  for (KaUInt32 i = 0; i < 40; ++i)
    ordinals.emplace(0x10 + 3 * i, i);
  const std::vector<KaUInt64> orders[] = {
      {0x10, 0x13, 0x16, 0x19, 0x1C, 0x1F},
      {0x10, 0x40, 0x41, 0x43, 0x85, 0x86, 0x200},
      {0x85, 0x40, 0x13, 0x10, 0x1, 0x0},
      {0x1, 0x10, 0x11, 0x12, 0x13, 0x7F, 0x85, 0x10, 0x85},
      {0x11, 0x12, 0x11, 0x13, 0x12, 0x14, 0x15, 0x14, 0x10, 0xF, 0x12},
  };
  for (const auto& order : orders)
  {
    KaDxfDrawingData::Ordinals::Cursor cursor(ordinals);
    for (KaUInt64 handle : order)
    {
      const KaUInt32 expected = handle >= 0x10 && handle < 0x10 + 3 * 40 && (handle - 0x10) % 3 == 0
                                    ? static_cast<KaUInt32>((handle - 0x10) / 3)
                                    : KaDxfDrawingData::Ordinals::kNone;
      EXPECT_EQ(ordinals.find(handle), expected) << handle;
      EXPECT_EQ(cursor.seek(handle), expected) << handle;
    }
  }
}

// However far apart the handles and places lie (long stretches by one, small and large steps, places
// falling, handles near the top of their range), every handle finds its first place, by a lookup and by
// a cursor walked over every handle from below the first to past the last.
TEST(DxfDrawingData, OrdinalsKeepEveryStepExactly)
{
  using Given = std::vector<std::pair<KaUInt64, KaUInt32>>;
  Given stretches, steps, far, shuffled, overlapping;
  for (KaUInt32 i = 0; i < 1000; ++i)
    stretches.push_back({0x100 + i + (i / 300) * 2, i + (i / 500) * 7});
  for (KaUInt32 i = 0; i < 600; ++i)
    steps.push_back({0x20 + i * (1 + i % 9), i % 5 == 0 ? 4000 - i : i * (1 + i % 3)});
  for (KaUInt32 i = 0; i < 300; ++i)
    far.push_back({(KaUInt64(1) << 62) + KaUInt64(i) * 0x10000000001ull, i % 2 ? UINT32_MAX - 1 - i : i * 100000});
  KaUInt64 seed = 7;
  for (KaUInt32 i = 0; i < 700; ++i)
  {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    shuffled.push_back({1 + (seed >> 33) % 500, i});
  }
  // Runs of stretches that overlap, each starting below the last: merged, a stretch is cut where another
  // run's handle comes, and the earlier run's place holds for a handle in both.
  for (KaUInt32 r = 0; r < 5; ++r)
    for (KaUInt32 i = 0; i < 300; ++i)
      overlapping.push_back({200 - r * 37 + i + (i / 100) * r, static_cast<KaUInt32>(overlapping.size())});
  for (const Given* pGiven : {&stretches, &steps, &far, &shuffled, &overlapping})
  {
    KaDxfDrawingData::Ordinals ordinals;
    std::map<KaUInt64, KaUInt32> expected;
    for (const auto& [handle, ordinal] : *pGiven)
    {
      ordinals.emplace(handle, ordinal);
      expected.emplace(handle, ordinal);
    }
    KaDxfDrawingData::Ordinals::Cursor cursor(ordinals);
    EXPECT_EQ(ordinals.size(), expected.size());
    for (const auto& [handle, ordinal] : expected)
    {
      EXPECT_EQ(cursor.seek(handle - 1), expected.count(handle - 1) ? expected[handle - 1] : KaDxfDrawingData::Ordinals::kNone);
      EXPECT_EQ(cursor.seek(handle), ordinal) << handle;
      EXPECT_EQ(ordinals.find(handle), ordinal) << handle;
    }
    EXPECT_EQ(cursor.seek(expected.rbegin()->first + 1), KaDxfDrawingData::Ordinals::kNone);
    EXPECT_EQ(cursor.seek(expected.begin()->first), expected.begin()->second);
    // One back after each step on: within a stretch, and after a miss above.
    KaDxfDrawingData::Ordinals::Cursor back(ordinals);
    for (const auto& [handle, ordinal] : expected)
    {
      const KaUInt32 next = expected.count(handle + 1) ? expected[handle + 1] : KaDxfDrawingData::Ordinals::kNone;
      EXPECT_EQ(back.seek(handle), ordinal) << handle;
      EXPECT_EQ(back.seek(handle + 1), next) << handle + 1;
      EXPECT_EQ(back.seek(handle), ordinal) << handle;
    }
  }
}
