/*
 * Turns a fraction into the 8-bit alpha and files the packed value as one integer.
 */
#include "KaCmTransparency.h"
#include "KaDbDwgFiler.h"

void KaCmTransparency::setAlphaPercent(double fraction)
{
  // 0.5 gives 127, as 127.5 is truncated.
  if (fraction < 0.0)
    setAlpha(0);
  else if (fraction > 1.0)
    setAlpha(255);
  else if (fraction >= 0.0)
    setAlpha(static_cast<KaUInt8>(fraction * 255.0));
  else
    setAlpha(0); // not a number
}

void KaCmTransparency::dwgIn(KaDbDwgFiler* pFiler)
{
  serializeIn(static_cast<KaUInt32>(pFiler->rdInt32()));
}

void KaCmTransparency::dwgOut(KaDbDwgFiler* pFiler) const
{
  pFiler->wrInt32(static_cast<KaInt32>(serializeOut()));
}
