#include "KaDwgR21Checksum.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsLow = _mm_setr_epi16(10, 9, 12, 11, 14, 13, 16, 15);
  const __m128i weightsHigh = _mm_setr_epi16(2, 1, 4, 3, 6, 5, 8, 7);
  __m128i plain = zero;    // 2 lanes of 64 bits
  __m128i before = zero;   // the plain sums before each step, added up
  __m128i weighted = zero; // 4 lanes of 32 bits
  for (std::size_t i = 0; i < steps; ++i, p += 16)
  {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    before = _mm_add_epi64(before, plain);
    plain = _mm_add_epi64(plain, _mm_sad_epu8(v, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsLow));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsHigh));
  }
  alignas(16) KaUInt64 plainLanes[2];
  alignas(16) KaUInt64 beforeLanes[2];
  alignas(16) KaUInt32 weightedLanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(plainLanes), plain);
  _mm_store_si128(reinterpret_cast<__m128i*>(beforeLanes), before);
  _mm_store_si128(reinterpret_cast<__m128i*>(weightedLanes), weighted);
  s.s2 += static_cast<KaUInt32>(16 * (KaUInt64(steps) * s.s1 + beforeLanes[0] + beforeLanes[1]) + weightedLanes[0] +
                                weightedLanes[1] + weightedLanes[2] + weightedLanes[3]);
  s.s1 += static_cast<KaUInt32>(plainLanes[0] + plainLanes[1]);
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
