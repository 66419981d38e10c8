#ifndef KA_BIT_BINARY_DATA_H
#define KA_BIT_BINARY_DATA_H

#include "KaBinaryData.h"

// Bytes holding a run of bits that need not fill the last byte; the bits fill each byte from its
// high bit down.
class KaBitBinaryData : public KaBinaryData
{
public:
  KaUInt64 bitSize() const { return m_nBitSize; }
  // The bytes follow: the bit size rounded up to whole bytes.
  void setBitSize(KaUInt64 nBits);

private:
  KaUInt64 m_nBitSize = 0;
};

#endif
