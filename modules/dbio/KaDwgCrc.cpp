#include "KaDwgCrc.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr std::array<KaUInt16, 256> makeTable()
{
  std::array<KaUInt16, 256> table{};
  for (unsigned i = 0; i < 256; ++i)
  {
    unsigned c = i;
    for (int bit = 0; bit < 8; ++bit)
      c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
    table[i] = static_cast<KaUInt16>(c);
  }
  return table;
}
constexpr std::array<KaUInt16, 256> kTable = makeTable();
static_assert(kTable[1] == 0xC0C1 && kTable[255] == 0x4040);

// kShifted[k][i]: the table's entry for byte i followed by k zero bytes, so that eight bytes go at once.
constexpr std::array<std::array<KaUInt16, 256>, 8> makeShifted()
{
  std::array<std::array<KaUInt16, 256>, 8> t{};
  t[0] = kTable;
  for (int k = 1; k < 8; ++k)
    for (unsigned i = 0; i < 256; ++i)
      t[k][i] = static_cast<KaUInt16>((t[k - 1][i] >> 8) ^ kTable[t[k - 1][i] & 0xFFu]);
  return t;
}
constexpr auto kShifted = makeShifted();

KaUInt16 tableCrc(unsigned crc, const KaUInt8* p, std::size_t nBytes)
{
  for (; nBytes >= 8; nBytes -= 8, p += 8)
  {
    const unsigned x = crc ^ (p[0] | (unsigned(p[1]) << 8));
    crc = kShifted[7][x & 0xFFu] ^ kShifted[6][x >> 8] ^ kShifted[5][p[2]] ^ kShifted[4][p[3]] ^ kShifted[3][p[4]] ^
          kShifted[2][p[5]] ^ kShifted[1][p[6]] ^ kShifted[0][p[7]];
  }
  for (; nBytes >= 4; nBytes -= 4, p += 4)
  {
    const unsigned x = crc ^ (p[0] | (unsigned(p[1]) << 8));
    crc = kShifted[3][x & 0xFFu] ^ kShifted[2][x >> 8] ^ kShifted[1][p[2]] ^ kShifted[0][p[3]];
  }
  for (std::size_t i = 0; i < nBytes; ++i)
    crc = (crc >> 8) ^ kTable[(crc ^ p[i]) & 0xFFu];
  return static_cast<KaUInt16>(crc);
}

#if defined(__x86_64__)
// Longer data is folded 16 bytes at a time by carry-less multiplication, the processor's, down to its
// last 16 bytes, of which a last product leaves eight for the tables (a table step a byte was most of a
// read's or write's check sums). The sum of a message is its polynomial (the first bit the highest
// power) times x^16 modulo the generator x^16 + x^15 + x^2 + 1: a block followed by 16 more bytes counts
// as the block times x^128, which the two halves' products by x^192 and x^128 modulo the generator stand
// for. The seed counts as the first two bytes XORed with it.
constexpr KaUInt64 kGenerator = 0x18005;
// x^e modulo the generator, a power for each bit.
constexpr KaUInt64 powerModulo(int e)
{
  KaUInt64 r = 1;
  for (int i = 0; i < e; ++i)
  {
    r <<= 1;
    if (r & 0x10000)
      r ^= kGenerator;
  }
  return r;
}
// A polynomial of degree below 64 as the processor multiplies it in this bit order: the power d at bit 63 - d.
constexpr KaUInt64 reflected(KaUInt64 poly)
{
  KaUInt64 r = 0;
  for (int d = 0; d < 64; ++d)
    if ((poly >> d) & 1)
      r |= KaUInt64(1) << (63 - d);
  return r;
}
// The product of two such halves comes out one power short: the constants are x^191 and x^127.
constexpr KaUInt64 kFoldLow = reflected(powerModulo(191));
constexpr KaUInt64 kFoldHigh = reflected(powerModulo(127));
// The last block times x^16: its first half's product by x^80 (x^79) and its second half moved by 16 powers.
constexpr KaUInt64 kFinish = reflected(powerModulo(79));

// Byte j of a block shifted by s bytes towards its end (zeros in front): the mask at 16 - s.
constexpr KaUInt8 kShiftMask[32] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                    0x80, 0x80, 0x80, 0x80, 0x80, 0,    1,    2,    3,    4,    5,
                                    6,    7,    8,    9,    10,   11,   12,   13,   14,   15};

bool hasCarrylessMultiply()
{
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}
const bool kFolds = hasCarrylessMultiply();

// 32 bytes or more. Zeros in front leave a sum from 0 as it is: the first block takes as many as make the
// rest whole blocks.
[[gnu::target("pclmul,ssse3")]] KaUInt16 foldedCrc(unsigned crc, const KaUInt8* p, std::size_t nBytes)
{
  // The seed's two bytes are both in the first block: one byte over a whole number of blocks goes first.
  if (nBytes % 16 == 1)
  {
    crc = (crc >> 8) ^ kTable[(crc ^ *p++) & 0xFFu];
    --nBytes;
  }
  const std::size_t lead = (16 - nBytes % 16) % 16;
  const __m128i k = _mm_set_epi64x(static_cast<long long>(kFoldHigh), static_cast<long long>(kFoldLow));
  const __m128i first =
      _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x = _mm_shuffle_epi8(first, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShiftMask + 16 - lead)));
  p += 16 - lead;
  nBytes -= 16 - lead;
  for (; nBytes; nBytes -= 16, p += 16)
    x = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  // 80 powers left at bits 48 to 127: the sum of the eight bytes at 6 (their own times x^16), plus the last two.
  const __m128i u = _mm_xor_si128(_mm_clmulepi64_si128(x, _mm_cvtsi64_si128(static_cast<long long>(kFinish)), 0x00),
                                  _mm_slli_si128(_mm_srli_si128(x, 8), 6));
  const auto v = static_cast<KaUInt64>(_mm_cvtsi128_si64(_mm_srli_si128(u, 6)));
  const unsigned sum = kShifted[7][v & 0xFFu] ^ kShifted[6][(v >> 8) & 0xFFu] ^ kShifted[5][(v >> 16) & 0xFFu] ^
                       kShifted[4][(v >> 24) & 0xFFu] ^ kShifted[3][(v >> 32) & 0xFFu] ^ kShifted[2][(v >> 40) & 0xFFu] ^
                       kShifted[1][(v >> 48) & 0xFFu] ^ kShifted[0][v >> 56];
  return static_cast<KaUInt16>(sum ^ static_cast<unsigned>(_mm_extract_epi16(u, 7)));
}
#endif
} // namespace

KaUInt16 KaDwgCrc::compute(KaUInt16 seed, const void* pData, std::size_t nBytes)
{
  const auto* p = static_cast<const KaUInt8*>(pData);
#if defined(__x86_64__)
  if (nBytes >= 32 && kFolds)
    return foldedCrc(seed, p, nBytes);
#endif
  return tableCrc(seed, p, nBytes);
}

KaUInt16 KaDwgCrc::fileHeaderMask(int nLocators)
{
  switch (nLocators)
  {
  case 3:
    return 0xA598;
  case 4:
    return 0x8101;
  case 5:
    return 0x3CC4;
  case 6:
    return 0x8461;
  default:
    return 0;
  }
}
