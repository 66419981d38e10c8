#include "KaDwgR21Checksum.h"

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

KaUInt32 KaDwgR21Checksum::sum(KaUInt32 seed, const void* pData, std::size_t nBytes)
{
  Sums s{seed & 0xFFFF, seed >> 16};
  std::size_t inBlock = 0;
  inFileOrder(static_cast<const KaUInt8*>(pData), nBytes, [&](KaUInt8 b) {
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
