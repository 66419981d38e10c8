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

KaUInt64 KaDwgCrc64::mirrored(KaUInt64 start, const void* pData, std::size_t nBytes)
{
  const std::array<KaUInt64, 256>& t = mirroredTable();
  KaUInt64 crc = start;
  KaDwgR21Checksum::inFileOrder(static_cast<const KaUInt8*>(pData), nBytes, [&](KaUInt8 b) { crc = t[(crc ^ b) & 0xFF] ^ (crc >> 8); });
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
