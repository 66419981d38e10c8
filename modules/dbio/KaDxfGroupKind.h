#ifndef KA_DXF_GROUP_KIND_H
#define KA_DXF_GROUP_KIND_H

#include <array>
#include <cstdint>

// How a group's value is spelled in a DXF file: the ASCII form parses it by this kind, the binary
// form reads this many bytes. Unlike the core's value types this table covers every code a file may
// hold, with the widths binary files use.
class KaDxfGroupKind
{
public:
  enum Kind : std::uint8_t
  {
    kString = 0, // text (also handles, names, comments)
    kReal = 1,   // 8-byte double
    kInt16 = 2,  // 2-byte integer
    kInt32 = 3,  // 4-byte integer
    kInt64 = 4,  // 8-byte integer
    kBool = 5,   // 1 byte in binary files, an integer in ASCII
    kBinary = 6, // bytes: hexadecimal text in ASCII, a length byte and the bytes in binary
  };

  static Kind of(int code);
  // The range of integers a kind holds; kinds that are not integers take any.
  static void rangeOf(Kind kind, std::int64_t& lo, std::int64_t& hi);
  static constexpr bool isHandle(int code)
  {
    return code == 5 || code == 105 || (code >= 320 && code <= 369) || (code >= 390 && code <= 399) ||
           code == 480 || code == 481 || code == 1005;
  }
  // A code whose text names another object (the object's own handle under 5 and 105 does not).
  static constexpr bool isReference(int code) { return isHandle(code) && code != 5 && code != 105; }
};

namespace KaDxfGroupKindTable
{
constexpr int kSize = 1072;
struct Range
{
  int first;
  int last;
  KaDxfGroupKind::Kind kind;
};
// Codes not listed are text.
constexpr Range kRanges[] = {
    {10, 59, KaDxfGroupKind::kReal},       {60, 79, KaDxfGroupKind::kInt16},     {90, 99, KaDxfGroupKind::kInt32},
    {110, 149, KaDxfGroupKind::kReal},     {160, 169, KaDxfGroupKind::kInt64},   {170, 179, KaDxfGroupKind::kInt16},
    {210, 239, KaDxfGroupKind::kReal},     {270, 289, KaDxfGroupKind::kInt16},   {290, 299, KaDxfGroupKind::kBool},
    {310, 319, KaDxfGroupKind::kBinary},   {370, 389, KaDxfGroupKind::kInt16},   {400, 409, KaDxfGroupKind::kInt16},
    {420, 429, KaDxfGroupKind::kInt32},    {440, 459, KaDxfGroupKind::kInt32},   {460, 469, KaDxfGroupKind::kReal},
    {1004, 1004, KaDxfGroupKind::kBinary}, {1010, 1059, KaDxfGroupKind::kReal},  {1060, 1070, KaDxfGroupKind::kInt16},
    {1071, 1071, KaDxfGroupKind::kInt32},
};
constexpr std::array<std::uint8_t, kSize> make()
{
  std::array<std::uint8_t, kSize> t{};
  for (const Range& r : kRanges)
    for (int c = r.first; c <= r.last; ++c)
      t[static_cast<std::size_t>(c)] = r.kind;
  return t;
}
inline constexpr std::array<std::uint8_t, kSize> kTable = make();
} // namespace KaDxfGroupKindTable

inline KaDxfGroupKind::Kind KaDxfGroupKind::of(int code)
{
  if (code < 0 || code >= KaDxfGroupKindTable::kSize)
    return kString;
  return static_cast<Kind>(KaDxfGroupKindTable::kTable[static_cast<std::size_t>(code)]);
}

inline void KaDxfGroupKind::rangeOf(Kind kind, std::int64_t& lo, std::int64_t& hi)
{
  switch (kind)
  {
  case kInt16:
    lo = INT16_MIN;
    hi = INT16_MAX;
    break;
  case kInt32:
    lo = INT32_MIN;
    hi = INT32_MAX;
    break;
  case kBool:
    lo = 0;
    hi = 1;
    break;
  default:
    lo = INT64_MIN;
    hi = INT64_MAX;
    break;
  }
}

#endif
