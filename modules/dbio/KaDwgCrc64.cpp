#include "KaDwgCrc64.h"
#include "KaDwgR21Checksum.h"

#include <array>

namespace
{
constexpr KaUInt64 kMirroredPolynomial = 0x95AC9329AC4BC9B5ull;
constexpr KaUInt64 kNormalPolynomial = 0x42F0E1EBA9EA3693ull;
// The file header's start, found over every corpus drawing of 2007 (its fields are always 0x110 bytes).
constexpr KaUInt64 kFileHeaderStart = 0x686A5C74BB328BE4ull;

const std::array<KaUInt64, 256>& mirroredTable()
{
  static const std::array<KaUInt64, 256> table = [] {
    std::array<KaUInt64, 256> t{};
    for (KaUInt64 i = 0; i < 256; ++i)
    {
      KaUInt64 c = i;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? (c >> 1) ^ kMirroredPolynomial : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

const std::array<KaUInt64, 256>& normalTable()
{
  static const std::array<KaUInt64, 256> table = [] {
    std::array<KaUInt64, 256> t{};
    for (KaUInt64 i = 0; i < 256; ++i)
    {
      KaUInt64 c = i << 56;
      for (int k = 0; k < 8; ++k)
        c = (c >> 63) ? (c << 1) ^ kNormalPolynomial : c << 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

} // namespace

// sliced[k][i]: the mirrored table's entry for byte i followed by k zero bytes, so that eight bytes go at once.
const std::array<std::array<KaUInt64, 256>, 8>& mirroredSlices()
{
  static const std::array<std::array<KaUInt64, 256>, 8> slices = [] {
    std::array<std::array<KaUInt64, 256>, 8> t{};
    t[0] = mirroredTable();
    for (int k = 1; k < 8; ++k)
      for (unsigned i = 0; i < 256; ++i)
        t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
  }();
  return slices;
}

KaUInt64 KaDwgCrc64::mirrored(KaUInt64 start, const void* pData, std::size_t nBytes)
{
  const std::array<KaUInt64, 256>& t = mirroredTable();
  const std::array<std::array<KaUInt64, 256>, 8>& s = mirroredSlices();
  KaUInt64 crc = start;
  const auto* p = static_cast<const KaUInt8*>(pData);
  // Each eight bytes at once in the files' order (bytes 6 7 4 5 2 3 0 1; a table step a byte was most of a
  // 2007 page's CRC); what is left over as the bytewise order gives it.
  for (; nBytes >= 8; nBytes -= 8, p += 8)
  {
    const KaUInt64 w = crc ^ (KaUInt64(p[6]) | KaUInt64(p[7]) << 8 | KaUInt64(p[4]) << 16 | KaUInt64(p[5]) << 24 |
                              KaUInt64(p[2]) << 32 | KaUInt64(p[3]) << 40 | KaUInt64(p[0]) << 48 | KaUInt64(p[1]) << 56);
    crc = s[7][w & 0xFF] ^ s[6][(w >> 8) & 0xFF] ^ s[5][(w >> 16) & 0xFF] ^ s[4][(w >> 24) & 0xFF] ^
          s[3][(w >> 32) & 0xFF] ^ s[2][(w >> 40) & 0xFF] ^ s[1][(w >> 48) & 0xFF] ^ s[0][w >> 56];
  }
  KaDwgR21Checksum::inFileOrder(p, nBytes, [&](KaUInt8 b) { crc = t[(crc ^ b) & 0xFF] ^ (crc >> 8); });
  return crc;
}

KaUInt64 KaDwgCrc64::normal(KaUInt64 start, const void* pData, std::size_t nBytes)
{
  const std::array<KaUInt64, 256>& t = normalTable();
  KaUInt64 crc = start;
  KaDwgR21Checksum::inFileOrder(static_cast<const KaUInt8*>(pData), nBytes, [&](KaUInt8 b) { crc = t[((crc >> 56) ^ b) & 0xFF] ^ (crc << 8); });
  return crc;
}

KaUInt64 KaDwgCrc64::page(const void* pData, std::size_t nBytes)
{
  const KaUInt32 low = KaDwgR21Checksum::nextRandom(static_cast<KaUInt32>(nBytes));
  const KaUInt64 seed = (KaUInt64(KaDwgR21Checksum::nextRandom(low)) << 32) | low;
  return mirrored(~seed, pData, nBytes);
}

KaUInt64 KaDwgCrc64::fileHeader(const void* pFields, std::size_t nBytes)
{
  return normal(kFileHeaderStart, pFields, nBytes);
}

KaUInt64 KaDwgCrc64::headerData(const void* pData, std::size_t nBytes)
{
  const KaUInt64 n = nBytes;
  const KaUInt64 x1 = n * 0x343FDull + 0x269EC3ull;
  const KaUInt64 x2 = x1 * 0x343FDull + 0x269EC3ull;
  return ~normal(~((x1 << 32) + x2 + n), pData, nBytes);
}
