#ifndef KA_DWG_SAME_BYTES_H
#define KA_DWG_SAME_BYTES_H

#include "KaRootExport.h"

#include <bit>
#include <cstddef>
#include <cstring>

// How many bytes from a and b agree, at most max: the length of a match of the DWG compressors. Eight
// compared at a time (the lowest differing bit is in the first differing byte on a little-endian machine;
// a byte a step was a third of a compression).
static_assert(std::endian::native == std::endian::little);
inline std::size_t kaDwgSameBytes(const KaUInt8* a, const KaUInt8* b, std::size_t max)
{
  std::size_t length = 0;
  while (length + 8 <= max)
  {
    KaUInt64 x, y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (const KaUInt64 diff = x ^ y)
      return length + static_cast<std::size_t>(__builtin_ctzll(diff) >> 3);
    length += 8;
  }
  while (length < max && a[length] == b[length])
    ++length;
  return length;
}

#endif
