/*
 * Sizes the byte buffer from a bit count and keeps the exact count beside it.
 */
#include "KaBitBinaryData.h"

#include <limits>

void KaBitBinaryData::setBitSize(KaUInt64 nBits)
{
  // 13 bits give 1 + 1 = 2 bytes; adding 7 before dividing could overflow for huge counts.
  const KaUInt64 nBytes = nBits / 8 + (nBits % 8 != 0);
  if (nBytes > std::numeric_limits<size_type>::max())
    throw KaError(eOutOfMemory, KaString(L"bit data size"));
  resize(static_cast<size_type>(nBytes), 0);
  m_nBitSize = nBits;
}
