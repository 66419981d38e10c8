/*
 * Checks the lookup from DXF group code to value type against the range list in the included table
 * and against a separate set of known codes. The range list is expanded once into an array, which
 * the first three tests walk. Together they show that codes inside a range have its type, that
 * codes outside have none, and that the ranges leave no gap or overlap.
 */
#include "KaDxfCode.h"

#include "KaDxfCodeTypes.inc"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace
{
struct Range
{
  int first, last, type;
};

// The included list calls this macro for each range, with both ends inclusive, and it becomes one
// initializer of the array.
#define KA_TEST_RANGE(first, last, type) {first, last, KaDxfCode::type},
const Range kRanges[] = {KA_DXF_CODE_TYPES(KA_TEST_RANGE)};
#undef KA_TEST_RANGE
} // namespace

TEST(KaDxfCode, EveryCodeOfEveryRangeHasTheRangesType)
{
  for (const Range& r : kRanges)
  {
    for (int code = r.first; code <= r.last; ++code)
      ASSERT_EQ(KaDxfCode::_getType(code), r.type) << "code " << code;
  }
}

TEST(KaDxfCode, CodesOutsideTheRangesHaveNoType)
{
  std::map<int, bool> covered;
  for (const Range& r : kRanges)
    for (int code = r.first; code <= r.last; ++code)
      covered[code] = true;
  for (int code = -20000; code <= 20000; ++code)
  {
    if (!covered.count(code))
    {
      ASSERT_EQ(KaDxfCode::_getType(code), KaDxfCode::kNone) << "code " << code;
    }
  }
  // Far values catch a code cut to 16 bits: 65535 would turn into -1, which is an id code. The
  // extremes of int catch offset arithmetic that overflows.
  for (int code : {INT_MIN, INT_MIN + 1, -65536, 65535, 1 << 20, INT_MAX})
    EXPECT_EQ(KaDxfCode::_getType(code), KaDxfCode::kNone) << "code " << code;
}

TEST(KaDxfCode, TableRangesCoverExactlyTheThreeBlocks)
{
  int count = 0;
  int previousLast = INT_MIN;
  for (const Range& r : kRanges)
  {
    EXPECT_LE(r.first, r.last);
    EXPECT_GT(r.first, previousLast) << "ranges out of order at " << r.first;
    previousLast = r.last;
    count += r.last - r.first + 1;
    EXPECT_TRUE((r.first >= -6 && r.last <= 479) || (r.first >= 999 && r.last <= 1071) ||
                (r.first >= 5000 && r.last <= 5020))
        << r.first;
  }
  // The blocks hold -6 to 479, 999 to 1071 and 5000 to 5020, which is 486, 73 and 21 codes. As the
  // ranges rise without overlap and stay inside the blocks, an equal total means no code is left
  // out.
  EXPECT_EQ(count, 486 + 73 + 21);
}

// Values read off the published table, independent of the range list above.
TEST(KaDxfCode, KnownCodes)
{
  // Types are given as plain numbers, so a renumbered enumerator fails here even though the range
  // tests, which use the names, would still pass. Pairs such as 479 and 480 or 998 and 999 sit on
  // either side of a block's edge.
  const struct
  {
    int code, type;
  } cases[] = {
      {-7, 0},    {-6, 0},    {-5, 0},    {-4, 2},    {-3, 0},    {-2, 15},   {-1, 14},   {0, 2},
      {5, 12},    {8, 1},     {10, 9},    {20, 7},    {49, 7},    {50, 8},    {62, 5},    {80, 0},
      {90, 6},    {100, 2},   {105, 12},  {160, 18},  {220, 7},   {221, 9},   {230, 7},   {233, 9},
      {280, 4},   {290, 3},   {310, 10},  {320, 13},  {330, 14},  {340, 15},  {350, 16},  {360, 17},
      {390, 13},  {420, 6},   {430, 2},   {479, 2},   {480, 0},   {998, 0},   {999, 2},   {1003, 11},
      {1004, 10}, {1005, 12}, {1006, 0},  {1009, 0},  {1010, 9},  {1040, 7},  {1070, 5},  {1071, 6},
      {1072, 0},  {4999, 0},  {5000, 0},  {5001, 7},  {5004, 8},  {5006, 15}, {5007, 0},  {5011, 0},
      {5019, 0},  {5020, 2},  {5021, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KaDxfCode::_getType(c.code), c.type) << "code " << c.code;
}
