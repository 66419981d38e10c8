#ifndef KA_CM_ENTITY_COLOR_H
#define KA_CM_ENTITY_COLOR_H

#include "KaRootExport.h"

// A packed 32-bit colour: the colour method in bits 24-31; for ByColor red, green and blue in bits
// 16-23, 8-15 and 0-7; for ByACI (and the pen and layer-state methods) the colour index as a signed
// 16-bit number in the low 16 bits.
class KA_EXPORT KaCmEntityColor
{
public:
  enum ColorMethod : KaUInt8
  {
    kByLayer = 0xC0,
    kByBlock = 0xC1,
    kByColor = 0xC2,
    kByACI = 0xC3,
    kByPen = 0xC4,
    kForeground = 0xC5,
    kLayerOff = 0xC6,
    kLayerFrozen = 0xC7,
    kNone = 0xC8
  };

  // Index colours that stand for a method.
  enum ACIcolorMethod : KaInt16
  {
    kACIbyBlock = 0,
    kACIforeground = 7,
    kACIbyLayer = 256,
    kACInone = 257
  };

  // Red, green and blue of each index colour 0 to 255.
  static const KaUInt8 mLUT[256][3];

  // Black true colour.
  KaCmEntityColor() = default;
  explicit KaCmEntityColor(ColorMethod method) { setColorMethod(&m_RGBM, method); }
  KaCmEntityColor(KaUInt8 red, KaUInt8 green, KaUInt8 blue) { setRGB(red, green, blue); }

  ColorMethod colorMethod() const { return colorMethod(&m_RGBM); }
  void setColorMethod(ColorMethod method) { setColorMethod(&m_RGBM, method); }
  KaUInt32 color() const { return m_RGBM; }
  void setColor(KaUInt32 rgbm) { setColor(&m_RGBM, rgbm); }
  KaInt16 colorIndex() const { return colorIndex(&m_RGBM); }
  void setColorIndex(KaInt16 index) { setColorIndex(&m_RGBM, index); }

  // Each test accepts the method and the index colour that stands for it.
  bool isByLayer() const { return isByLayer(m_RGBM); }
  bool isByBlock() const { return isByBlock(m_RGBM); }
  bool isForeground() const { return isForeground(m_RGBM); }
  bool isNone() const { return isNone(m_RGBM); }
  bool isByColor() const { return colorMethod() == kByColor; }
  bool isByACI() const { return colorMethod() == kByACI; }

  // The method becomes ByColor; a colour of another method starts from black.
  void setRGB(KaUInt8 red, KaUInt8 green, KaUInt8 blue);
  void setRed(KaUInt8 red);
  void setGreen(KaUInt8 green);
  void setBlue(KaUInt8 blue);
  // ByColor: the component; ByACI: the component of the index colour (0 outside the table); else 0.
  KaUInt8 red() const { return component(0); }
  KaUInt8 green() const { return component(1); }
  KaUInt8 blue() const { return component(2); }

  bool operator==(const KaCmEntityColor& other) const { return m_RGBM == other.m_RGBM; }
  bool operator!=(const KaCmEntityColor& other) const { return m_RGBM != other.m_RGBM; }

  // The forms over a packed word. Setting a method clears the bits below it.
  static ColorMethod colorMethod(const KaUInt32* pRGBM) { return static_cast<ColorMethod>(*pRGBM >> 24); }
  static void setColorMethod(KaUInt32* pRGBM, ColorMethod method) { *pRGBM = KaUInt32(method) << 24; }
  static void setColor(KaUInt32* pRGBM, KaUInt32 rgbm) { *pRGBM = rgbm; }
  // 256 ByLayer, 0 ByBlock, 7 Foreground, 257 None, the stored index for ByACI and the pen and layer
  // methods, the nearest index colour for ByColor.
  static KaInt16 colorIndex(const KaUInt32* pRGBM);
  // Index 0, 256 and 257 become ByBlock, ByLayer and None; every other index a ByACI colour.
  static void setColorIndex(KaUInt32* pRGBM, KaInt16 index);
  // The index colour 1 to 255 nearest to the true colour (the lowest index among equals).
  static KaUInt8 lookUpACI(KaUInt8 red, KaUInt8 green, KaUInt8 blue);

  static bool isByLayer(KaUInt32 rgbm) { return hasMethodOrIndex(rgbm, kByLayer, kACIbyLayer); }
  static bool isByBlock(KaUInt32 rgbm) { return hasMethodOrIndex(rgbm, kByBlock, kACIbyBlock); }
  static bool isForeground(KaUInt32 rgbm) { return hasMethodOrIndex(rgbm, kForeground, kACIforeground); }
  static bool isNone(KaUInt32 rgbm) { return hasMethodOrIndex(rgbm, kNone, kACInone); }

private:
  static bool hasMethodOrIndex(KaUInt32 rgbm, ColorMethod method, KaInt16 index)
  {
    const KaUInt32 m = rgbm >> 24;
    return m == method || (m == kByACI && static_cast<KaInt16>(rgbm & 0xFFFF) == index);
  }
  KaUInt8 component(int i) const;

  KaUInt32 m_RGBM = KaUInt32(kByColor) << 24;
};

#endif
