#ifndef KA_DWG_CRC64_H
#define KA_DWG_CRC64_H

#include "KaRootExport.h"

#include <cstddef>

// The 64-bit CRCs of DWG files of 2007, over bytes taken in the order of these files' running sums
// (each 8 bytes as four 16-bit pieces, the last first; 4 bytes likewise; then 2; then 1). Pages and
// the page and section maps take the mirrored CRC (polynomial 0x95AC9329AC4BC9B5, bits low first),
// started from the complement of a seed made of the data's size stepped once (low half) and twice
// (high half) by the generator of multiplier 0x343FD and increment 0x269EC3, modulo 2^32. The file
// header's fields take the normal CRC (polynomial 0x42F0E1EBA9EA3693, bits high first), with the CRC
// field itself 0, started from a fixed value all files agree on.
class KaDwgCrc64
{
public:
  static KaUInt64 mirrored(KaUInt64 start, const void* pData, std::size_t nBytes);
  static KaUInt64 normal(KaUInt64 start, const void* pData, std::size_t nBytes);
  // A page's or a map's CRC, over its data as stored or as decompressed.
  static KaUInt64 page(const void* pData, std::size_t nBytes);
  // The file header's CRC, over its fields with the CRC field 0.
  static KaUInt64 fileHeader(const void* pFields, std::size_t nBytes);
  // The CRC of the file header's fields as compressed, at the head of its coded block: the normal CRC,
  // started from the complement of the size n plus x1 * 2^32 plus x2 (x1 = n * 0x343FD + 0x269EC3 and
  // x2 = x1 * 0x343FD + 0x269EC3, all in 64 bits), complemented at the end.
  static KaUInt64 headerData(const void* pData, std::size_t nBytes);
};

#endif
