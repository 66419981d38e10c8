#ifndef KA_DWG_CHECKSUM_STEPS_H
#define KA_DWG_CHECKSUM_STEPS_H

// The running sums of the DWG page checks, sixteen bytes a step (a byte a step was most of a page's check).
#include "KaRootExport.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>

// Over `steps` steps of sixteen bytes: their plain sum, the plain sums before each step added up, and each
// byte weighted by the count of running sums it is part of within its step (16 for the first byte taken down
// to 1 for the last; the weights say which byte is taken when). The second sum then grows by 16 times
// (steps * first sum + before) + weighted, the first by plain.
struct KaDwgChecksumSteps
{
  KaUInt64 plain = 0;
  KaUInt64 before = 0;
  KaUInt64 weighted = 0;
};

inline KaDwgChecksumSteps kaDwgChecksumSteps(const KaUInt8* p, std::size_t steps, __m128i weightsLow,
                                             __m128i weightsHigh)
{
  const __m128i zero = _mm_setzero_si128();
  __m128i plain = zero;    // 2 lanes of 64 bits
  __m128i before = zero;   // 2 lanes of 64 bits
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
  return {plainLanes[0] + plainLanes[1], beforeLanes[0] + beforeLanes[1],
          KaUInt64(weightedLanes[0]) + weightedLanes[1] + weightedLanes[2] + weightedLanes[3]};
}
#endif

#endif
