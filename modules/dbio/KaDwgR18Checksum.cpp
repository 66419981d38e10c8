#include "KaDwgR18Checksum.h"

#include <algorithm>
#include <array>

KaUInt32 KaDwgR18Checksum::page(KaUInt32 seed, const void* pData, std::size_t nBytes)
{
  const auto* p = static_cast<const KaUInt8*>(pData);
  KaUInt32 sum1 = seed & 0xFFFF;
  KaUInt32 sum2 = seed >> 16;
  while (nBytes != 0)
  {
    // The block is short enough that neither sum overflows before it is reduced.
    const std::size_t block = std::min<std::size_t>(0x15B0, nBytes);
    nBytes -= block;
    for (std::size_t i = 0; i < block; ++i)
    {
      sum1 += *p++;
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  return (sum2 << 16) | (sum1 & 0xFFFF);
}

KaUInt32 KaDwgR18Checksum::crc32(const void* pData, std::size_t nBytes)
{
  static const std::array<KaUInt32, 256> kTable = [] {
    std::array<KaUInt32, 256> t{};
    for (KaUInt32 i = 0; i < 256; ++i)
    {
      KaUInt32 c = i;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  const auto* p = static_cast<const KaUInt8*>(pData);
  KaUInt32 crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < nBytes; ++i)
    crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}
