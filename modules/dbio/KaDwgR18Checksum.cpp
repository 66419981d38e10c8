/*
 * Computes two independent checks over a byte buffer: a seeded pair of running sums, whose result
 * can seed the call for the bytes that follow, and a table-driven CRC-32.
 */
#include "KaDwgR18Checksum.h"

#include "KaDwgChecksumSteps.h"

#include <algorithm>
#include <array>

namespace
{
// A block's sums: sum1 plus its bytes, sum2 plus sum1 after each byte, exact (the caller reduces them).
void addBlock(KaUInt64& sum1, KaUInt64& sum2, const KaUInt8* p, std::size_t n)
{
#if defined(__SSE2__)
  const std::size_t steps = n / 16;
  if (steps)
  {
    const KaDwgChecksumSteps st = kaDwgChecksumSteps(p, steps, _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9),
                                                     _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1));
    // The sum1 from before these steps enters sum2 sixteen times per step, so this must run before
    // sum1 is updated. Within a step the first byte counts 16 times, the last once.
    sum2 += 16 * (KaUInt64(steps) * sum1 + st.before) + st.weighted;
    sum1 += st.plain;
    p += steps * 16;
    n -= steps * 16;
  }
#endif
  for (std::size_t i = 0; i < n; ++i)
  {
    sum1 += p[i];
    sum2 += sum1;
  }
}
} // namespace

KaUInt32 KaDwgR18Checksum::page(KaUInt32 seed, const void* pData, std::size_t nBytes)
{
  const auto* p = static_cast<const KaUInt8*>(pData);
  KaUInt64 sum1 = seed & 0xFFFF;
  KaUInt64 sum2 = seed >> 16;
  while (nBytes != 0)
  {
    const std::size_t block = std::min<std::size_t>(0x15B0, nBytes);
    addBlock(sum1, sum2, p, block);
    p += block;
    nBytes -= block;
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  // Seed 0 with bytes 1 and 2 gives sum1 = 3 and sum2 = 1 + 3 = 4, so 0x00040003. With no bytes
  // the seed comes back unchanged, not reduced.
  return static_cast<KaUInt32>((sum2 << 16) | (sum1 & 0xFFFF));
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
  // With no bytes the two inversions cancel and the result is 0.
  return crc ^ 0xFFFFFFFFu;
}
