#ifndef KA_CM_TRANSPARENCY_H
#define KA_CM_TRANSPARENCY_H

#include "KaRootExport.h"

class KaDbDwgFiler;

// A packed transparency: the method in bits 24-31, the alpha (0 clear to 255 opaque) in bits 0-7
// for the by-alpha method.
class KaCmTransparency
{
public:
  enum transparencyMethod : KaUInt8
  {
    kByLayer = 0,
    kByBlock = 1,
    kByAlpha = 2,
    kErrorValue = 3
  };

  KaCmTransparency(transparencyMethod method = kByLayer) { setMethod(method); }
  explicit KaCmTransparency(KaUInt8 alpha) { setAlpha(alpha); }

  void setMethod(transparencyMethod method) { m_value = KaUInt32(method) << 24; }
  transparencyMethod method() const { return static_cast<transparencyMethod>(m_value >> 24); }
  bool isByLayer() const { return method() == kByLayer; }
  bool isByBlock() const { return method() == kByBlock; }
  bool isByAlpha() const { return method() == kByAlpha; }
  bool isInvalid() const { return method() == kErrorValue; }

  void setAlpha(KaUInt8 alpha) { m_value = (KaUInt32(kByAlpha) << 24) | alpha; }
  // 255 (opaque) for every method but by alpha.
  KaUInt8 alpha() const { return isByAlpha() ? KaUInt8(m_value & 0xFF) : 255; }
  // Clamped to 0..1; the alpha is the fraction of 255, truncated.
  void setAlphaPercent(double fraction);
  double alphaPercent() const { return alpha() / 255.0; }

  KaUInt32 serializeOut() const { return m_value; }
  void serializeIn(KaUInt32 value) { m_value = value; }

  bool operator==(const KaCmTransparency& other) const { return m_value == other.m_value; }
  bool operator!=(const KaCmTransparency& other) const { return m_value != other.m_value; }

  // One 32-bit integer.
  void dwgIn(KaDbDwgFiler* pFiler);
  void dwgOut(KaDbDwgFiler* pFiler) const;

private:
  KaUInt32 m_value = 0;
};

#endif
