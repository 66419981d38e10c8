/*
 * Maps a DXF group code to its value type by table lookup. The included list of ranges is expanded
 * at compile time into three byte tables, and static assertions stop the build when it does not
 * cover them exactly. At run time _getType only picks the table that holds the code.
 */
#include "KaDxfCode.h"

#include <array>

#include "KaDxfCodeTypes.inc"

namespace
{
struct Range
{
  int first;
  int last;
  KaDxfCode::Type type;
};

#define KA_DXF_RANGE(first, last, type) Range{first, last, KaDxfCode::type},
constexpr Range kRanges[] = {KA_DXF_CODE_TYPES(KA_DXF_RANGE)};
#undef KA_DXF_RANGE

// The three byte tables the ranges fill: one per covered block of codes.
template <int First, int Last>
struct ByteTable
{
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;
  std::array<unsigned char, Last - First + 1> types{};
  std::array<unsigned char, Last - First + 1> covered{};

  constexpr ByteTable()
  {
    for (const Range& r : kRanges)
    {
      for (int code = r.first; code <= r.last; ++code)
      {
        if (code < First || code > Last)
          continue;
        types[code - First] = static_cast<unsigned char>(r.type);
        // Counts the ranges that claim this code: 0 means a hole, 2 an overlap in which the later
        // range's type has won.
        ++covered[code - First];
      }
    }
  }
  constexpr bool eachCodeOnce() const
  {
    for (unsigned char n : covered)
    {
      if (n != 1)
        return false;
    }
    return true;
  }
  // Call only when holds(code) is true; in kLow, code -6 reads index 0.
  int type(int code) const { return types[static_cast<unsigned>(code - First)]; }
  static constexpr bool holds(int code) { return code >= First && code <= Last; }
};

constexpr ByteTable<-6, 479> kLow;
constexpr ByteTable<999, 1071> kExtendedData;
constexpr ByteTable<5000, 5020> kSpecial;

constexpr int rangedCodes()
{
  int n = 0;
  for (const Range& r : kRanges)
    n += r.last - r.first + 1;
  return n;
}

static_assert(kLow.eachCodeOnce() && kExtendedData.eachCodeOnce() && kSpecial.eachCodeOnce(),
              "the group-code ranges overlap or leave holes");
// Filling the tables skips codes outside them, so only this total reveals such codes: 486 + 73 +
// 21 = 580.
static_assert(rangedCodes() == (479 + 6 + 1) + (1071 - 999 + 1) + (5020 - 5000 + 1),
              "a group-code range lies outside the three tables");
} // namespace

int KaDxfCode::_getType(int code)
{
  if (kLow.holds(code))
    return kLow.type(code);
  if (kExtendedData.holds(code))
    return kExtendedData.type(code);
  if (kSpecial.holds(code))
    return kSpecial.type(code);
  return kNone;
}
