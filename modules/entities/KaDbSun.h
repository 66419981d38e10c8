#ifndef KA_DB_SUN_H
#define KA_DB_SUN_H

#include "KaCmColor.h"
#include "KaDbObject.h"

// The sun of a viewport's lighting: on or off, colour, intensity, the date and time it stands for,
// daylight saving and its shadows. A version before 2007 holds it as a proxy.
class KaDbSun : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSun);

  KaDbSun();

  bool isOn() const;
  void setOn(bool on);
  KaCmColor sunColor() const;
  void setSunColor(const KaCmColor& color);
  double intensity() const;
  // Negative or not finite: refused (invalid input).
  KaResult setIntensity(double intensity);
  bool shadowsOn() const;
  void setShadowsOn(bool on);
  // The date as a Julian day and the time as milliseconds past midnight (below 86400000).
  KaInt32 julianDay() const;
  KaInt32 timeMs() const;
  KaResult setDateTime(KaInt32 julianDay, KaInt32 timeMs);
  bool isDaylightSaving() const;
  void setDaylightSaving(bool on);
  KaInt32 shadowType() const;
  void setShadowType(KaInt32 type);
  KaInt16 shadowMapSize() const;
  void setShadowMapSize(KaInt16 size);
  KaUInt8 shadowSoftness() const;
  void setShadowSoftness(KaUInt8 softness);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbSunPtr = KaSmartPtr<KaDbSun>;

#endif
