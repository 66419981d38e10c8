#include "KaDwgR21Checksum.h"

#include "KaDwgChecksumSteps.h"

#include <algorithm>


namespace
{
constexpr KaUInt32 kModulus = 0xFFF1;
// Neither sum overflows 32 bits within this many bytes (the block of the 2004 sums).
constexpr std::size_t kBlock = 0x15B0;

struct Sums
{
  KaUInt32 s1, s2;
  void add(KaUInt8 b)
  {
    s1 += b;
    s2 += s1;
  }
  void reduce()
  {
    s1 %= kModulus;
    s2 %= kModulus;
  }
};
} // namespace

#if defined(__SSE2__)
namespace
{
// Sixteen bytes a step (a byte a step was most of a 2007 page's check): their plain sum, and their sum weighted
// by the count of running sums each is part of in the step, 16 for the first byte taken down to 1 for the last,
// in the files' order (bytes 6 7 4 5 2 3 0 1 of each eight); s2 takes 16 times s1 before each step. Sums kept
// modulo 2^32 as the bytewise ones are.
void addSteps(Sums& s, const KaUInt8* p, std::size_t steps)
{
  const KaDwgChecksumSteps st = kaDwgChecksumSteps(p, steps, _mm_setr_epi16(10, 9, 12, 11, 14, 13, 16, 15),
                                                   _mm_setr_epi16(2, 1, 4, 3, 6, 5, 8, 7));
  s.s2 += static_cast<KaUInt32>(16 * (KaUInt64(steps) * s.s1 + st.before) + st.weighted);
  s.s1 += static_cast<KaUInt32>(st.plain);
}
static_assert(kBlock % 16 == 0, "a block is whole steps");
} // namespace
#endif

KaUInt32 KaDwgR21Checksum::sum(KaUInt32 seed, const void* pData, std::size_t nBytes)
{
  Sums s{seed & 0xFFFF, seed >> 16};
  std::size_t inBlock = 0;
  const auto* p = static_cast<const KaUInt8*>(pData);
#if defined(__SSE2__)
  // Whole steps up to each block's end, where the sums are reduced as byte by byte; the rest byte by byte.
  while (nBytes >= 16)
  {
    const std::size_t steps = std::min(nBytes, kBlock - inBlock) / 16;
    addSteps(s, p, steps);
    p += 16 * steps;
    nBytes -= 16 * steps;
    inBlock += 16 * steps;
    if (inBlock == kBlock)
    {
      s.reduce();
      inBlock = 0;
    }
  }
#endif
  inFileOrder(p, nBytes, [&](KaUInt8 b) {
    s.add(b);
    if (++inBlock == kBlock)
    {
      s.reduce();
      inBlock = 0;
    }
  });
  s.reduce();
  return (s.s2 << 16) | s.s1;
}

KaUInt32 KaDwgR21Checksum::page(const void* pData, std::size_t nBytes)
{
  return sum(nextRandom(static_cast<KaUInt32>(nBytes)), pData, nBytes);
}

KaUInt32 KaDwgR21Checksum::nameHash(const void* pName, std::size_t nBytes)
{
  return sum(static_cast<KaUInt32>(nBytes / 2), pName, nBytes);
}
