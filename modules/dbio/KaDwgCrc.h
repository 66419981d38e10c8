#ifndef KA_DWG_CRC_H
#define KA_DWG_CRC_H

#include "KaRootExport.h"

#include <cstddef>

// The 16-bit check sum of DWG files before 2004: the table CRC of polynomial 0xA001 (bits taken
// low first), run on from a seed. Sections and object records start from kSeed; the file header
// starts from 0 and ends XORed with a mask that depends on its locator count.
class KaDwgCrc
{
public:
  static constexpr KaUInt16 kSeed = 0xC0C1;

  static KaUInt16 compute(KaUInt16 seed, const void* pData, std::size_t nBytes);
  // The mask of a file header with 3 to 6 locators; 0 for other counts.
  static KaUInt16 fileHeaderMask(int nLocators);
};

#endif
