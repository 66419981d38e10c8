/*
 * Converts packed colours between true colour, index colours and the special methods. A ByColor
 * word gets its index from a search through mLUT, and a ByACI word gets its components from the
 * same table. The setters for one component rebuild the whole word through setRGB.
 */
#include "KaCmEntityColor.h"

#include "KaCmIndexColors.inc"

// The macro drops the index, so a row's position alone decides which colour it describes.
const KaUInt8 KaCmEntityColor::mLUT[256][3] = {
#define KA_LUT_ROW(index, r, g, b) {r, g, b},
    KA_CM_INDEX_COLORS(KA_LUT_ROW)
#undef KA_LUT_ROW
};

KaInt16 KaCmEntityColor::colorIndex(const KaUInt32* pRGBM)
{
  switch (colorMethod(pRGBM))
  {
  case kByLayer:
    return kACIbyLayer;
  case kByBlock:
    return kACIbyBlock;
  case kForeground:
    return kACIforeground;
  case kNone:
    return kACInone;
  case kByColor:
    return lookUpACI(KaUInt8(*pRGBM >> 16), KaUInt8(*pRGBM >> 8), KaUInt8(*pRGBM));
  default:
    return static_cast<KaInt16>(*pRGBM & 0xFFFF);
  }
}

void KaCmEntityColor::setColorIndex(KaUInt32* pRGBM, KaInt16 index)
{
  switch (index)
  {
  case kACIbyBlock:
    setColorMethod(pRGBM, kByBlock);
    break;
  case kACIbyLayer:
    setColorMethod(pRGBM, kByLayer);
    break;
  case kACInone:
    setColorMethod(pRGBM, kNone);
    break;
  // The unsigned cast stops a negative index from spreading its sign into the method byte: -1
  // gives 0xC300FFFF.
  default:
    *pRGBM = (KaUInt32(kByACI) << 24) | static_cast<KaUInt16>(index);
    break;
  }
}

KaUInt8 KaCmEntityColor::lookUpACI(KaUInt8 red, KaUInt8 green, KaUInt8 blue)
{
  // Index 0 stands for ByBlock and so is no candidate. A distance of -1 means that nothing has
  // been compared yet.
  KaUInt8 best = 1;
  long bestDistance = -1;
  for (int i = 1; i < 256; ++i)
  {
    const long dr = long(mLUT[i][0]) - red;
    const long dg = long(mLUT[i][1]) - green;
    const long db = long(mLUT[i][2]) - blue;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance)
    {
      best = static_cast<KaUInt8>(i);
      bestDistance = d;
      if (d == 0)
        break;
    }
  }
  return best;
}

void KaCmEntityColor::setRGB(KaUInt8 red, KaUInt8 green, KaUInt8 blue)
{
  m_RGBM = (KaUInt32(kByColor) << 24) | (KaUInt32(red) << 16) | (KaUInt32(green) << 8) | blue;
}

void KaCmEntityColor::setRed(KaUInt8 red)
{
  // The arguments read the old word before setRGB overwrites it.
  setRGB(red, isByColor() ? KaUInt8(m_RGBM >> 8) : 0, isByColor() ? KaUInt8(m_RGBM) : 0);
}

void KaCmEntityColor::setGreen(KaUInt8 green)
{
  setRGB(isByColor() ? KaUInt8(m_RGBM >> 16) : 0, green, isByColor() ? KaUInt8(m_RGBM) : 0);
}

void KaCmEntityColor::setBlue(KaUInt8 blue)
{
  setRGB(isByColor() ? KaUInt8(m_RGBM >> 16) : 0, isByColor() ? KaUInt8(m_RGBM >> 8) : 0, blue);
}

KaUInt8 KaCmEntityColor::component(int i) const
{
  // Component 0 is shifted down by 16 bits, 1 by 8 and 2 by 0.
  if (isByColor())
    return KaUInt8(m_RGBM >> (16 - 8 * i));
  if (isByACI())
  {
    const KaInt16 index = colorIndex();
    return index >= 0 && index < 256 ? mLUT[index][i] : 0;
  }
  return 0;
}
