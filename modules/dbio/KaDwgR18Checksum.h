#ifndef KA_DWG_R18_CHECKSUM_H
#define KA_DWG_R18_CHECKSUM_H

#include "KaRootExport.h"

#include <cstddef>

// The check sums of the paged DWG files (2004 on): the page check sum, two 16-bit running sums
// modulo 0xFFF1 in blocks of 0x15B0 bytes, run on from a seed; and the 32-bit CRC (polynomial
// 0xEDB88320, bits low first) of the encrypted part of the file header.
class KaDwgR18Checksum
{
public:
  static KaUInt32 page(KaUInt32 seed, const void* pData, std::size_t nBytes);
  static KaUInt32 crc32(const void* pData, std::size_t nBytes);
};

#endif
