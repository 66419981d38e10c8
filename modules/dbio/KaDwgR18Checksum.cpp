#include "KaDwgR18Checksum.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// A block's sums: sum1 plus its bytes, sum2 plus sum1 after each byte, exact (the caller reduces them).
void addBlock(KaUInt64& sum1, KaUInt64& sum2, const KaUInt8* p, std::size_t n)
{
#if defined(__SSE2__)
  // Sixteen bytes a step: their plain sum, and their sum weighted 16 down to 1 (each byte counts once for
  // every running sum it is part of in the step); sum2 takes 16 times the sum1 before each step.
  const std::size_t steps = n / 16;
  if (steps)
  {
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i plain = zero;    // 2 lanes of 64 bits
    __m128i before = zero;   // the plain sums before each step, added up (2 lanes of 64 bits)
    __m128i weighted = zero; // 4 lanes of 32 bits: a block's weighted sums stay far below 2^32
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
    sum2 += 16 * (KaUInt64(steps) * sum1 + beforeLanes[0] + beforeLanes[1]) + weightedLanes[0] + weightedLanes[1] +
            weightedLanes[2] + weightedLanes[3];
    sum1 += plainLanes[0] + plainLanes[1];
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
  return crc ^ 0xFFFFFFFFu;
}
