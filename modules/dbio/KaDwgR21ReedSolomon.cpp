#include "KaDwgR21ReedSolomon.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
struct Field
{
  std::array<KaUInt8, 512> exp{};
  std::array<int, 256> log{};
  constexpr explicit Field(unsigned poly)
  {
    unsigned x = 1;
    for (int i = 0; i < 255; ++i)
    {
      exp[i] = static_cast<KaUInt8>(x);
      log[x] = i;
      x <<= 1;
      if (x & 0x100)
        x ^= poly;
    }
    for (int i = 255; i < 512; ++i)
      exp[i] = exp[i - 255];
  }
  constexpr KaUInt8 mul(KaUInt8 a, KaUInt8 b) const { return a && b ? exp[log[a] + log[b]] : 0; }
  constexpr KaUInt8 div(KaUInt8 a, KaUInt8 b) const { return a ? exp[log[a] + 255 - log[b]] : 0; }
  constexpr KaUInt8 pow(int e) const { return exp[((e % 255) + 255) % 255]; }
};
constexpr Field kSystemField(0x169);
constexpr Field kDataField(0x11D);

const Field& field(KaDwgR21ReedSolomon::Kind kind)
{
  return kind == KaDwgR21ReedSolomon::kSystem ? kSystemField : kDataField;
}
int checkBytes(KaDwgR21ReedSolomon::Kind kind)
{
  return kind == KaDwgR21ReedSolomon::kSystem ? 16 : 4;
}

// A kind's code as tables of products (a product through the logarithms, a branch and two look-ups, for every
// byte and check byte was most of the time of a 2007 file's read and of its write):
// - byte j of shift[x] (in words of eight) is x times the generator's coefficient j + 1: the check bytes, kept
//   as words with check byte j in byte j, take a data byte by moving down a byte and adding
//   shift[data ^ check byte 0];
// - times[i][x] is x times the code's root i + 1, for the syndromes.
template <int NCheck>
struct Code
{
  static constexpr int kWords = (NCheck + 7) / 8;
  std::array<std::array<KaUInt64, kWords>, 256> shift{};
  std::array<std::array<KaUInt8, 256>, NCheck> times{};
  constexpr explicit Code(const Field& f)
  {
    std::array<KaUInt8, 17> g{};
    g[0] = 1;
    int degree = 0;
    for (int i = 1; i <= NCheck; ++i)
    {
      const KaUInt8 root = f.pow(255 - i);
      for (int j = degree + 1; j > 0; --j)
        g[j] ^= f.mul(g[j - 1], root);
      ++degree;
    }
    for (unsigned x = 0; x < 256; ++x)
      for (int j = 0; j < NCheck; ++j)
        shift[x][j / 8] |= KaUInt64(f.mul(static_cast<KaUInt8>(x), g[j + 1])) << (8 * (j % 8));
    for (int i = 0; i < NCheck; ++i)
      for (unsigned x = 0; x < 256; ++x)
        times[i][x] = f.mul(static_cast<KaUInt8>(x), f.pow(i + 1));
  }
};
constexpr Code<16> kSystemCode(kSystemField);
constexpr Code<4> kDataCode(kDataField);

// The check bytes of nData bytes, in the order the block stores them.
template <int NCheck>
void encodeWith(const Code<NCheck>& code, const KaUInt8* pData, std::size_t nData, KaUInt8* pCheck)
{
  constexpr int kWords = Code<NCheck>::kWords;
  std::array<KaUInt64, kWords> rem{};
  for (std::size_t k = 0; k < nData; ++k)
  {
    const std::array<KaUInt64, kWords>& add = code.shift[pData[k] ^ (rem[0] & 0xFF)];
    for (int w = 0; w < kWords; ++w)
      rem[w] = ((rem[w] >> 8) | (w + 1 < kWords ? rem[w + 1] << 56 : 0)) ^ add[w];
  }
  for (int j = 0; j < NCheck; ++j)
    pCheck[j] = static_cast<KaUInt8>(rem[j / 8] >> (8 * (j % 8)));
}

// The syndromes of a block of 255 bytes; whether all are zero (the block is a code word).
template <int NCheck>
bool syndromesWith(const Code<NCheck>& code, const KaUInt8* pBlock, KaUInt8* pSyndromes)
{
  std::array<KaUInt8, NCheck> v{};
  if constexpr (NCheck == 4)
  {
    // The data pages' four in registers, side by side.
    unsigned v0 = 0, v1 = 0, v2 = 0, v3 = 0;
    for (int k = 254; k >= 0; --k)
    {
      const unsigned b = pBlock[k];
      v0 = code.times[0][v0] ^ b;
      v1 = code.times[1][v1] ^ b;
      v2 = code.times[2][v2] ^ b;
      v3 = code.times[3][v3] ^ b;
    }
    v = {static_cast<KaUInt8>(v0), static_cast<KaUInt8>(v1), static_cast<KaUInt8>(v2), static_cast<KaUInt8>(v3)};
  }
  else
    for (int k = 254; k >= 0; --k)
      for (int i = 0; i < NCheck; ++i)
        v[i] = code.times[i][v[i]] ^ pBlock[k];
  bool clean = true;
  for (int i = 0; i < NCheck; ++i)
  {
    pSyndromes[i] = v[i];
    clean = clean && v[i] == 0;
  }
  return clean;
}
} // namespace

void KaDwgR21ReedSolomon::encodeBlock(Kind kind, const KaUInt8* pData, KaUInt8* pCheck)
{
  // Seen from the block's end the data leads and the check bytes close, a plain systematic code
  // whose roots are the inverses of the block's.
  if (kind == kSystem)
    encodeWith(kSystemCode, pData, dataBytes(kind), pCheck);
  else
    encodeWith(kDataCode, pData, dataBytes(kind), pCheck);
}

int KaDwgR21ReedSolomon::correctBlock(Kind kind, KaUInt8* pBlock)
{
  const Field& f = field(kind);
  const int nCheck = checkBytes(kind);
  // c(a^(i+1)) with byte k the coefficient of x^k
  std::array<KaUInt8, 16> s{};
  if (kind == kSystem ? syndromesWith(kSystemCode, pBlock, s.data()) : syndromesWith(kDataCode, pBlock, s.data()))
    return 0;
  // Berlekamp-Massey: the error locator.
  std::array<KaUInt8, 17> c{}, b{}, t{};
  c[0] = b[0] = 1;
  int l = 0, m = 1;
  KaUInt8 bb = 1;
  for (int n = 0; n < nCheck; ++n)
  {
    KaUInt8 d = s[n];
    for (int i = 1; i <= l; ++i)
      d ^= f.mul(c[i], s[n - i]);
    if (d == 0)
    {
      ++m;
      continue;
    }
    t = c;
    const KaUInt8 coef = f.div(d, bb);
    for (int i = 0; i + m <= nCheck; ++i)
      c[i + m] ^= f.mul(coef, b[i]);
    if (2 * l <= n)
    {
      l = n + 1 - l;
      b = t;
      bb = d;
      m = 1;
    }
    else
      ++m;
  }
  if (l == 0 || 2 * l > nCheck)
    return -1;
  // Chien search: error at position k when c(a^-k) == 0.
  std::array<int, 16> pos{};
  int found = 0;
  for (int k = 0; k < 255; ++k)
  {
    KaUInt8 v = 0;
    const KaUInt8 x = f.pow(-k);
    for (int i = l; i >= 0; --i)
      v = f.mul(v, x) ^ c[i];
    if (v == 0)
    {
      if (found == l)
        return -1;
      pos[found++] = k;
    }
  }
  if (found != l)
    return -1;
  // Forney: error evaluator omega = s * c mod x^nCheck; roots start at a^1.
  std::array<KaUInt8, 16> omega{};
  for (int i = 0; i < nCheck; ++i)
  {
    KaUInt8 v = 0;
    for (int j = 0; j <= i && j <= l; ++j)
      v ^= f.mul(c[j], s[i - j]);
    omega[i] = v;
  }
  for (int e = 0; e < found; ++e)
  {
    const int k = pos[e];
    const KaUInt8 xInv = f.pow(-k);
    KaUInt8 num = 0;
    for (int i = nCheck - 1; i >= 0; --i)
      num = f.mul(num, xInv) ^ omega[i];
    // formal derivative of c at xInv: odd terms only
    KaUInt8 den = 0;
    for (int i = 1; i <= l; i += 2)
      den ^= f.mul(c[i], f.pow(-k * (i - 1)));
    if (den == 0)
      return -1;
    pBlock[k] ^= f.div(num, den);
  }
  return found;
}

std::vector<KaUInt8> KaDwgR21ReedSolomon::decode(Kind kind, const KaUInt8* p, std::size_t blocks, std::size_t* pBad,
                                                 std::size_t* pMended)
{
  const std::size_t nData = dataBytes(kind);
  std::vector<KaUInt8> out(blocks * nData);
  std::array<KaUInt8, 255> block{};
  for (std::size_t j = 0; j < blocks; ++j)
  {
    for (std::size_t i = 0; i < 255; ++i)
      block[i] = p[i * blocks + j];
    const int mended = correctBlock(kind, block.data());
    if (mended < 0 && pBad)
      ++*pBad;
    if (mended > 0 && pMended)
      *pMended += static_cast<std::size_t>(mended);
    std::memcpy(out.data() + j * nData, block.data(), nData);
  }
  return out;
}

std::string KaDwgR21ReedSolomon::encode(Kind kind, const KaUInt8* p, std::size_t n, std::size_t blocks)
{
  const std::size_t nData = dataBytes(kind);
  if (blocks == 0)
    blocks = n ? blocksFor(kind, n) : 1;
  n = std::min(n, blocks * nData);
  std::string out(blocks * 255, '\0');
  std::array<KaUInt8, 255> block{};
  for (std::size_t j = 0; j < blocks; ++j)
  {
    block.fill(0);
    const std::size_t at = j * nData;
    if (at < n)
      std::memcpy(block.data(), p + at, std::min(nData, n - at));
    encodeBlock(kind, block.data(), block.data() + nData);
    for (std::size_t i = 0; i < 255; ++i)
      out[i * blocks + j] = static_cast<char>(block[i]);
  }
  return out;
}
