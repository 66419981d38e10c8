#ifndef KA_DXF_SHORTEST_REAL_H
#define KA_DXF_SHORTEST_REAL_H

#include "KaDecimalPowers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// A real's shortest text as std::to_chars gives it, for the reals most drawings hold: written by the DXF
// writer, and measured where an angle's degrees are chosen among neighbouring doubles.
namespace KaDxfShortestReal
{
// The eight digits of n < 10^8, leading zeros too, in one pass over the halves, quarters and single
// digits of a 64-bit word: printing a real spent a third of its time on its digits a pair at a time.
inline void putEightDigits(char* out, std::uint32_t n)
{
  const std::uint64_t halves = (n / 10000) | (std::uint64_t(n % 10000) << 32);
  const std::uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007Fu; // each half / 100
  const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000Fu; // each quarter / 10
  const std::uint64_t digits = tens | ((quarters - tens * 10) << 8);
  const std::uint64_t ascii = digits + 0x3030303030303030u;
  std::memcpy(out, &ascii, 8); // the first byte the highest digit: little-endian machines only, as the reader
}

#ifdef __SSE2__
// The sixteen digits of high * 10^8 + low (each below 10^8), leading zeros too, the two halves side by
// side in one register: a third fewer instructions than a word at a time.
inline void putSixteenDigits(char* out, std::uint32_t high, std::uint32_t low)
{
  // Each half in a 64-bit lane, split into its upper and lower four digits (/ 10^4 by 0xD1B71759 >> 45).
  const __m128i v = _mm_set_epi32(0, static_cast<int>(low), 0, static_cast<int>(high));
  const __m128i upper = _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i lower = _mm_sub_epi32(v, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
  // The four-digit numbers in 16-bit lanes, times 4 for the divisions below, each in four lanes.
  const __m128i quads = _mm_slli_epi16(_mm_or_si128(upper, _mm_slli_epi32(lower, 16)), 2);
  const __m128i highPairs = _mm_unpacklo_epi16(quads, quads);
  const __m128i lowPairs = _mm_unpackhi_epi16(quads, quads);
  // Over 1000, 100, 10 and 1 (a multiply by the reciprocal, then one by a power of two for the shift of
  // each lane), less ten times the lane before: the digits.
  const __m128i magic = _mm_set_epi16(-32768, 13108, 5243, 8389, -32768, 13108, 5243, 8389);
  const __m128i shifts = _mm_set_epi16(-32768, 1 << 13, 1 << 11, 1 << 7, -32768, 1 << 13, 1 << 11, 1 << 7);
  const auto digitsOf = [&](__m128i pairs) {
    const __m128i x = _mm_unpacklo_epi32(pairs, pairs);
    const __m128i q = _mm_mulhi_epu16(_mm_mulhi_epu16(x, magic), shifts);
    return _mm_sub_epi16(q, _mm_slli_epi64(_mm_mullo_epi16(q, _mm_set1_epi16(10)), 16));
  };
  const __m128i ascii = _mm_add_epi8(_mm_packus_epi16(digitsOf(highPairs), digitsOf(lowPairs)), _mm_set1_epi8('0'));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), ascii);
}
#endif

// A real's shortest decimal form: digits * 10^exponent.
struct Shortest
{
  std::uint64_t digits;
  int exponent;
};

// The digits of a power of two (a = 4m / 2^shift, m a power of two), apart: a path of its own, rarely
// taken, kept out of the registers of the frequent one.
[[gnu::noinline]] inline Shortest shortestOfPowerOfTwo(double a, std::uint64_t m, int biased, int shift, bool acceptBounds)
{
  static constexpr double kPowers[] = {1e-2, 1e-1, 1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,
                                       1e7,  1e8,  1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr const std::uint64_t* kTen = kaPowersOfTen;
  using U128 = unsigned __int128;
  // The shift is below 64 and the results fit 64 bits: two words, no test of the shift's size.
  const auto shifted = [shift](U128 x) {
    return (static_cast<std::uint64_t>(x) >> shift) | (static_cast<std::uint64_t>(x >> 64) << (64 - shift));
  };
  std::uint64_t digits;
  int exponent;
  // A power of two: digits dropped from 18 or more while a shorter number is inside.
  // 10^e10 <= a < 10^(e10 + 1): floor(log10(2^e)) from the binary exponent e, then one step at most.
  int e10 = ((biased - 1023) * 78913) >> 18;
  if (a >= kPowers[e10 + 3])
    ++e10;
  // At this scale the interval is wider than 10 (a digit is always dropped) and every bound below 2^64.
  const int scale = 17 - e10; // from 3 to 19
  const std::uint64_t p = kTen[scale];
  const U128 r = U128(4 * m) * p;
  std::uint64_t vr = shifted(r);
  std::uint64_t vp = shifted(r + 2 * U128(p));
  // The gap below a power of two is half the gap above it: 4m - 1.
  std::uint64_t vm = shifted(r - U128(p));
  // A product is a whole number after the shift when it has that many trailing zero bits: p has scale
  // of them, 4m two and those of m, 4m + 2 one, 4m - 1 none.
  bool vrExact = 2 + __builtin_ctzll(m) + scale >= shift;
  bool vmExact = acceptBounds && scale >= shift;
  if (!acceptBounds && 1 + scale >= shift)
    --vp; // the upper bound itself reads as the next value
  // Digits are dropped four at a time while a number of that many fewer digits is inside the interval,
  // then one at a time: the same as one at a time throughout.
  int removed = 0;
  if (vmExact || vrExact)
  {
    unsigned last = 0; // the last digit dropped
    const auto drop = [&](int count) {
      const std::uint64_t unit = kTen[count];
      vmExact = vmExact && vm % unit == 0;
      vrExact = vrExact && last == 0 && vr % kTen[count - 1] == 0;
      last = static_cast<unsigned>(vr % unit / kTen[count - 1]);
      vr /= unit;
      vp /= unit;
      vm /= unit;
      removed += count;
    };
    while (vp / 10000 > vm / 10000)
      drop(4);
    while (vp / 10 > vm / 10)
      drop(1);
    if (vmExact)
      while (vm % 10 == 0)
        drop(1);
    if (vrExact && last == 5 && vr % 2 == 0)
      last = 4; // a tie goes to the even digit
    digits = vr + ((vr == vm && (!acceptBounds || !vmExact)) || last >= 5);
  }
  else
  {
    bool roundUp = false;
    while (vp / 10000 > vm / 10000)
    {
      roundUp = vr % 10000 >= 5000;
      vr /= 10000;
      vp /= 10000;
      vm /= 10000;
      removed += 4;
    }
    while (vp / 10 > vm / 10)
    {
      roundUp = vr % 10 >= 5;
      vr /= 10;
      vp /= 10;
      vm /= 10;
      ++removed;
    }
    digits = vr + (vr == vm || roundUp);
  }
  exponent = removed - scale; // of the last digit
  return {digits, exponent};
}

// The scale of the reals of one binary exponent (biased from kFirstBiased to kLastBiased, the reals of 0.01
// to 1e15): t, where 10^t times the interval of the values that round to a real is 1 to 10 wide, and the
// factor that takes a real's 64-bit mantissa (its 53 bits at the top) to that scale with the point between
// the two words of the product. The mantissa is then multiplied once and nothing is shifted: a third of the
// instructions of a real went to the shifts of the products and the scale's arithmetic.
struct Scale
{
  std::uint64_t factor; // 10^t * 2^(biased - 1022) / 2^11 (the powers of two cancel against 10^t's)
  std::uint64_t halfLow, halfHigh; // the interval's half, the factor's 2^10 times, in two words: kept, not shifted
  int t;
};
constexpr int kFirstBiased = 1016; // 0.01
constexpr int kLastBiased = 1072;  // below 2^50, above 1e15
struct ScaleTable
{
  Scale at[kLastBiased - kFirstBiased + 1];
  constexpr ScaleTable() : at{}
  {
    for (int biased = kFirstBiased; biased <= kLastBiased; ++biased)
    {
      const int t = -(((biased - 1075) * 78913) >> 18);
      const int up = biased - 1013; // the product's shift up (from 3 to 59), less the mantissa's 11 below
      std::uint64_t factor = kaPowersOfTen[t];
      for (int i = up; i < 9; ++i)
      {
        if (factor % 2 != 0)
          throw "inexact"; // not a constant: the table fails to build (10^t holds t twos, t + up >= 9)
        factor /= 2;
      }
      for (int i = 9; i < up; ++i)
        factor *= 2; // below 2^58 over the range
      at[biased - kFirstBiased] = Scale{factor, factor << 10, factor >> 54, t};
    }
  }
};
inline constexpr ScaleTable kScales;

// The text std::to_chars gives a real in its shortest form, found with exact integer arithmetic for the
// reals most drawings hold (not whole, from 0.01 to 1e15, where the fixed form is the shorter one):
// to_chars took a sixth of the write. bits are the value's magnitude's (not whole, from 0.01 to 1e15),
// negative its sign. Returns the length, or 0 when the shortest form is whole (it never is).
// The digits are the fewest that read back as the value; of those, the ones nearest to it, a tie to the
// even one. The interval of the values that round to it is taken at the scale where it is 1 to 10 wide:
// the shortest number in it is then the one of a digit fewer than the value if any falls in it, else one
// of the two nearest of as many digits (a power of two, whose interval is lopsided, drops digits from 18
// while a shorter number still falls inside). Looping over the digits cost a fifth more.
[[gnu::always_inline]] inline std::size_t shortestFixedOfBits(std::uint64_t bits, bool negative, char* out)
{
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
  constexpr const std::uint64_t* kTen = kaPowersOfTen;
  std::uint64_t digits;
  int exponent;
  int n; // the digits' count
  using U128 = unsigned __int128;
  if (fraction != 0)
  {
    // At that scale the value (4m/4 here: the mantissa's 64 bits are 2^11 m) and its interval's bounds
    // (m -+ 1/2, 2^10 apart in those bits) are 4.5e15 to 9.1e16: at most one number of a digit fewer than
    // the value has falls inside, and one at least of the two nearest of as many digits.
    const Scale& scale = kScales.at[biased - kFirstBiased];
    const std::uint64_t mantissa = (bits << 11) | (std::uint64_t(1) << 63);
    const U128 R = U128(mantissa) * scale.factor;
    const U128 D = (U128(scale.halfHigh) << 64) | scale.halfLow;
    const std::uint64_t s = static_cast<std::uint64_t>(R >> 64);
    // The least and the most whole numbers inside. A bound is never whole itself over the range.
    const std::uint64_t least = static_cast<std::uint64_t>((R - D) >> 64) + 1;
    const std::uint64_t most = static_cast<std::uint64_t>((R + D) >> 64);
    const std::uint64_t sp = s / 10;
    const bool ui = sp * 10 >= least;
    const bool wi = sp * 10 + 10 <= most;
    if (ui != wi)
    {
      digits = sp + wi;
      exponent = 1 - scale.t;
      n = 15 + (digits >= kTen[15]);
      // Shorter numbers inside are among those: their trailing zeros go.
      if (digits % 10 == 0)
      {
        while (digits % 10000 == 0)
        {
          digits /= 10000;
          exponent += 4;
        }
        while (digits % 10 == 0)
        {
          digits /= 10;
          ++exponent;
        }
        n = ((64 - __builtin_clzll(digits)) * 1233) >> 12; // 1233 / 4096 is a little over log10(2)
        n += digits >= kTen[n];
      }
    }
    else
    {
      exponent = -scale.t;
      const bool u2 = s >= least;
      const bool w2 = s + 1 <= most;
      if (u2 != w2)
        digits = s + w2;
      else
      {
        // Both inside: the nearer, a tie to the even one.
        const std::uint64_t below = static_cast<std::uint64_t>(R);
        const std::uint64_t half = std::uint64_t(1) << 63;
        digits = s + (below > half || (below == half && (s & 1)));
      }
      n = 16 + (digits >= kTen[16]);
    }
  }
  else
  {
    double a;
    std::memcpy(&a, &bits, sizeof a);
    const std::uint64_t m = std::uint64_t(1) << 52;
    const Shortest d = shortestOfPowerOfTwo(a, m, biased, 1077 - biased, true);
    digits = d.digits;
    exponent = d.exponent;
    n = ((64 - __builtin_clzll(digits)) * 1233) >> 12;
    n += digits >= kTen[n];
  }
  if (exponent >= 0)
    return 0;
  // At most 17 digits, written eight at a time (leading zeros too) into the last 24 bytes of text.
  char text[48]; // the copies below read 24 bytes from any place of the digits
  const std::uint64_t high = digits / 100000000;
#ifdef __SSE2__
  putSixteenDigits(text + 8, static_cast<std::uint32_t>(high % 100000000), static_cast<std::uint32_t>(digits - high * 100000000));
#else
  putEightDigits(text + 8, static_cast<std::uint32_t>(high % 100000000));
  putEightDigits(text + 16, static_cast<std::uint32_t>(digits - high * 100000000));
#endif
  text[7] = static_cast<char>('0' + high / 100000000);
  const char* const first = text + 24 - n;
  std::size_t at = 0;
  if (negative)
    out[at++] = '-';
  // Fixed-size copies (the buffers have room): the caller's text holds 64 bytes.
  const int whole = n + exponent; // digits before the point
  if (whole > 0)
  {
    std::memcpy(out + at, first, 24);
    at += static_cast<std::size_t>(whole);
    out[at++] = '.';
    std::memcpy(out + at, first + whole, 24);
    at += static_cast<std::size_t>(n - whole);
  }
  else
  {
    out[at++] = '0';
    out[at++] = '.';
    if (whole < 0)
      out[at++] = '0'; // from 0.01 on, one zero at most
    std::memcpy(out + at, first, 24);
    at += static_cast<std::size_t>(n);
  }
  return at;
}

// The same of a value not whole, a its magnitude, from 0.01 to 1e15.
[[gnu::always_inline]] inline std::size_t shortestFixed(double value, double a, char* out)
{
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  return shortestFixedOfBits(bits, std::signbit(value), out);
}

// The length of std::to_chars's shortest text of a value not whole, 0.01 to 1e15 in magnitude (0 for any
// other value, which the caller measures itself).
inline std::size_t fixedLength(double value)
{
  const double a = std::fabs(value);
  if (!(a >= 0.01 && a < 1e15) || static_cast<double>(static_cast<std::int64_t>(a)) == a)
    return 0;
  char text[64];
  return shortestFixed(value, a, text);
}
} // namespace KaDxfShortestReal

#endif
