#include "KaDwgR21Checksum.h"

namespace
{
constexpr KaUInt32 kModulus = 0xFFF1;
// Neither sum overflows 32 bits within this many bytes (the block of the 2004 sums; a multiple of 8).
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

KaUInt32 KaDwgR21Checksum::sum(KaUInt32 seed, const void* pData, std::size_t nBytes)
{
  const auto* p = static_cast<const KaUInt8*>(pData);
  Sums s{seed & 0xFFFF, seed >> 16};
  std::size_t inBlock = 0;
  for (; nBytes >= 8; nBytes -= 8, p += 8)
  {
    for (int piece = 6; piece >= 0; piece -= 2)
    {
      s.add(p[piece]);
      s.add(p[piece + 1]);
    }
    if ((inBlock += 8) == kBlock)
    {
      s.reduce();
      inBlock = 0;
    }
  }
  if (nBytes >= 4)
  {
    s.add(p[2]);
    s.add(p[3]);
    s.add(p[0]);
    s.add(p[1]);
    p += 4;
    nBytes -= 4;
  }
  for (; nBytes != 0; --nBytes)
    s.add(*p++);
  s.reduce();
  return (s.s2 << 16) | s.s1;
}

KaUInt32 KaDwgR21Checksum::page(const void* pData, std::size_t nBytes)
{
  return sum(static_cast<KaUInt32>(nBytes) * 0x343FDu + 0x269EC3u, pData, nBytes);
}

KaUInt32 KaDwgR21Checksum::nameHash(const void* pName, std::size_t nBytes)
{
  return sum(static_cast<KaUInt32>(nBytes / 2), pName, nBytes);
}
