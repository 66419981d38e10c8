/*
 * Writes small values into a caller's result buffer; flags go through the 16-bit writer, which
 * refuses null.
 */
#include "KaSysVarValueWriters.h"

void KaInt16_to_resbuf(KaInt16 value, KaResBuf* pResBuf)
{
  if (!pResBuf)
    throw KaError(eNullObjectPointer);
  pResBuf->setRestype(5003);
  pResBuf->setInt16(value);
}

void KATBOOL_to_resbuf(bool value, KaResBuf* pResBuf)
{
  KaInt16_to_resbuf(static_cast<KaInt16>(value ? 1 : 0), pResBuf);
}
