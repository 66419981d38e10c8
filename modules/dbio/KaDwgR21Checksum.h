#ifndef KA_DWG_R21_CHECKSUM_H
#define KA_DWG_R21_CHECKSUM_H

#include "KaRootExport.h"

#include <cstddef>

// The running sums of DWG files of 2007: the two 16-bit sums modulo 0xFFF1 of the files of 2004,
// but the bytes taken in an order of their own: each 8 bytes as four 16-bit pieces, the last piece
// first (bytes 6 7 4 5 2 3 0 1); what is left as 4 bytes likewise (2 3 0 1), then 2 bytes as they
// are, then a last odd byte. A data page's check sum is such a sum over its data as decompressed,
// seeded with the size stepped once by the linear congruential generator of multiplier 0x343FD and
// increment 0x269EC3 (modulo 2^32); the section map's name hash one over the name in UTF-16 with its
// terminating zero, seeded with the count of its 16-bit characters.
class KaDwgR21Checksum
{
public:
  // Feeds the bytes to `step` in the order of these files' sums and CRCs.
  template <class Step>
  static void inFileOrder(const KaUInt8* p, std::size_t n, Step step)
  {
    for (; n >= 8; n -= 8, p += 8)
      for (int piece = 6; piece >= 0; piece -= 2)
      {
        step(p[piece]);
        step(p[piece + 1]);
      }
    if (n >= 4)
    {
      step(p[2]);
      step(p[3]);
      step(p[0]);
      step(p[1]);
      p += 4;
      n -= 4;
    }
    for (; n != 0; --n)
      step(*p++);
  }
  // One step of the generator that seeds them.
  static KaUInt32 nextRandom(KaUInt32 x) { return x * 0x343FDu + 0x269EC3u; }

  static KaUInt32 sum(KaUInt32 seed, const void* pData, std::size_t nBytes);
  static KaUInt32 page(const void* pData, std::size_t nBytes);
  // The hash of a name stored as `nBytes` bytes of UTF-16 (its terminator included).
  static KaUInt32 nameHash(const void* pName, std::size_t nBytes);
};

#endif
