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
  KaUInt8 mul(KaUInt8 a, KaUInt8 b) const { return a && b ? exp[log[a] + log[b]] : 0; }
  KaUInt8 div(KaUInt8 a, KaUInt8 b) const { return a ? exp[log[a] + 255 - log[b]] : 0; }
  KaUInt8 pow(int e) const { return exp[((e % 255) + 255) % 255]; }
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
} // namespace

void KaDwgR21ReedSolomon::encodeBlock(Kind kind, const KaUInt8* pData, KaUInt8* pCheck)
{
  // Seen from the block's end the data leads and the check bytes close, a plain systematic code
  // whose roots are the inverses of the block's.
  const Field& f = field(kind);
  const int nCheck = checkBytes(kind);
  std::array<KaUInt8, 17> g{};
  g[0] = 1;
  int degree = 0;
  for (int i = 1; i <= nCheck; ++i)
  {
    const KaUInt8 root = f.pow(255 - i);
    for (int j = degree + 1; j > 0; --j)
      g[j] ^= f.mul(g[j - 1], root);
    ++degree;
  }
  std::array<KaUInt8, 16> rem{};
  const std::size_t nData = dataBytes(kind);
  for (std::size_t k = 0; k < nData; ++k)
  {
    const KaUInt8 feedback = pData[k] ^ rem[0];
    for (int j = 0; j + 1 < nCheck; ++j)
      rem[j] = rem[j + 1] ^ f.mul(feedback, g[j + 1]);
    rem[nCheck - 1] = f.mul(feedback, g[nCheck]);
  }
  std::memcpy(pCheck, rem.data(), nCheck);
}

int KaDwgR21ReedSolomon::correctBlock(Kind kind, KaUInt8* pBlock)
{
  const Field& f = field(kind);
  const int nCheck = checkBytes(kind);
  std::array<KaUInt8, 16> s{};
  bool clean = true;
  for (int i = 0; i < nCheck; ++i)
  {
    // c(a^(i+1)) with byte k the coefficient of x^k
    KaUInt8 v = 0;
    const KaUInt8 a = f.pow(i + 1);
    for (int k = 254; k >= 0; --k)
      v = f.mul(v, a) ^ pBlock[k];
    s[i] = v;
    clean = clean && v == 0;
  }
  if (clean)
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
