/*
 * Keeps the settings of a sun and files them from one ordered list of steps. That list drives DWG
 * both ways and DXF output, and also supplies the defaults of a new sun; the colour has functions
 * of its own because its DWG form depends on the version. The setters for intensity and for date
 * and time refuse bad values, and audit applies the same date and time limits to values already
 * stored.
 */
#include "KaDbSun.h"
#include "KaDbSunImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <cmath>

namespace
{
// A day is 24 * 60 * 60 * 1000 milliseconds, so valid times run from 0 to 86399999.
constexpr KaInt32 kDayMs = 86400000;

// Colour numbers up to 2000 (no DWG of those versions holds a sun, but the copy filers do), true
// colours after.
KaResult dwgInColor(KaDbSun* pSun, KaDbDwgFiler* pFiler)
{
  KaCmColor& color = KaDbSunImpl::getImpl(pSun)->m_color;
  // This version test has to stay the same as the one in dwgOutColor. If the two differed, the
  // colour would be read in the wrong form and the fields after it from the wrong place.
  if (pFiler->dwgVersion() > KaDb::kDHL_2000)
    color.dwgIn(pFiler);
  else
    color.setColorIndex(static_cast<KaUInt16>(pFiler->rdInt16()));
  return eOk;
}

void dwgOutColor(const KaDbSun* pSun, KaDbDwgFiler* pFiler)
{
  const KaCmColor& color = KaDbSunImpl::getImpl(pSun)->m_color;
  if (pFiler->dwgVersion() > KaDb::kDHL_2000)
    color.dwgOut(pFiler);
  else
    pFiler->wrInt16(static_cast<KaInt16>(color.colorIndex()));
}

void dxfOutColor(const KaDbSun* pSun, KaDbDxfFiler* pFiler)
{
  KaDbSunImpl::getImpl(pSun)->m_color.dxfOut(pFiler, 1);
}
} // namespace

// DXF and DWG alike: version, on, colour (63/421), intensity, shadows, Julian day, time in
// milliseconds, daylight saving, shadow type, map size and softness.
template <>
struct KaDbClassDescription<KaDbSun>
{
  using Base = KaDbObject;
  using Impl = KaDbSunImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // DWG data carries no field codes, so the order of the steps is the layout itself: moving or
  // inserting one shifts all that follow. The last argument of each field is its default; 54000000
  // ms is 15 hours of 3600000 ms.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbSun"), kaField<&Impl::m_version, 90, KaDbDwgOp::kInt32>("version", 1),
      kaField<&Impl::m_on, 290, KaDbDwgOp::kBool>("on", false),
      kaCustom<KaDbSun>("colour", dwgInColor, dwgOutColor, nullptr, dxfOutColor),
      kaField<&Impl::m_intensity, 40, KaDbDwgOp::kDouble>("intensity", 1.0),
      kaField<&Impl::m_shadows, 291, KaDbDwgOp::kBool>("shadows", true),
      kaField<&Impl::m_julianDay, 91, KaDbDwgOp::kInt32>("julian day", 2455826),
      kaField<&Impl::m_time, 92, KaDbDwgOp::kInt32>("time", 54000000),
      kaField<&Impl::m_daylightSaving, 292, KaDbDwgOp::kBool>("daylight saving", false),
      kaField<&Impl::m_shadowType, 70, KaDbDwgOp::kInt32>("shadow type", 0),
      kaField<&Impl::m_shadowMapSize, 71, KaDbDwgOp::kInt16>("shadow map size", 256),
      kaField<&Impl::m_shadowSoftness, 280, KaDbDwgOp::kUInt8>("shadow softness", 1));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSun, KaDbObject, L"AcDbSun", L"SUN", KaDb::kDHL_2007, 0, 1153, L"SCENEOE", 384)

KaDbSunImpl* KaDbSunImpl::getImpl(const KaDbSun* pObject)
{
  return static_cast<KaDbSunImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbSunImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbSun>(this, pFiler, groupCode, pData);
}

// The colour step has no DXF reader (its nullptr), so the colour groups are taken here.
bool KaDbSunImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  return kaEntityReadLightColorGroup(m_color, pFiler, groupCode);
}

void KaDbSunImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  kaEntityAuditIntensity(pAudit, m_id, L"SUN", m_intensity);
  if (m_time < 0 || m_time >= kDayMs)
  {
    kaEntityAuditFinding(pAudit, m_id, L"SUN", KaString().format(L"time %d ms", static_cast<int>(m_time)),
                         KaString(L"not within a day"), KaString(L"set to 15:00"));
    // The finding is reported in either case, but the value changes only when errors are being
    // fixed. The replacement repeats the default in the step list, as the Julian day below does,
    // so the two places should change together.
    if (pAudit->fixErrors())
      m_time = 54000000;
  }
  if (m_julianDay <= 0)
  {
    kaEntityAuditFinding(pAudit, m_id, L"SUN", KaString().format(L"Julian day %d", static_cast<int>(m_julianDay)),
                         KaString(L"not a date"), KaString(L"set to 21 September 2011"));
    if (pAudit->fixErrors())
      m_julianDay = 2455826;
  }
}

// Defaults come from the step list, so a new field gets its starting value there. The colour step
// carries none, which is why white is set by hand.
KaDbSun::KaDbSun() : KaDbObject(new KaDbSunImpl)
{
  KaDbSunImpl* p = KaDbSunImpl::getImpl(this);
  kadbDescribedDefaults<KaDbSun>(*p);
  p->m_color.setRGB(255, 255, 255);
}

KaResult KaDbSun::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbSun::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbSun::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbSun::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

#define KA_SUN_GETTER(Type, Name, Member) \
  Type KaDbSun::Name() const              \
  {                                       \
    assertReadEnabled();                  \
    return KaDbSunImpl::getImpl(this)->Member; \
  }
// Stores the value with no range check. Intensity, Julian day and time therefore get only a getter
// from these macros, and their checking setters are written out below.
#define KA_SUN_SETTER(Type, Name, Member)   \
  void KaDbSun::Name(Type value)            \
  {                                         \
    assertWriteEnabled();                   \
    KaDbSunImpl::getImpl(this)->Member = value; \
  }

KA_SUN_GETTER(bool, isOn, m_on)
KA_SUN_SETTER(bool, setOn, m_on)
KA_SUN_GETTER(KaCmColor, sunColor, m_color)
KA_SUN_SETTER(const KaCmColor&, setSunColor, m_color)
KA_SUN_GETTER(double, intensity, m_intensity)
KA_SUN_GETTER(bool, shadowsOn, m_shadows)
KA_SUN_SETTER(bool, setShadowsOn, m_shadows)
KA_SUN_GETTER(KaInt32, julianDay, m_julianDay)
KA_SUN_GETTER(KaInt32, timeMs, m_time)
KA_SUN_GETTER(bool, isDaylightSaving, m_daylightSaving)
KA_SUN_SETTER(bool, setDaylightSaving, m_daylightSaving)
KA_SUN_GETTER(KaInt32, shadowType, m_shadowType)
KA_SUN_SETTER(KaInt32, setShadowType, m_shadowType)
KA_SUN_GETTER(KaInt16, shadowMapSize, m_shadowMapSize)
KA_SUN_SETTER(KaInt16, setShadowMapSize, m_shadowMapSize)
KA_SUN_GETTER(KaUInt8, shadowSoftness, m_shadowSoftness)
KA_SUN_SETTER(KaUInt8, setShadowSoftness, m_shadowSoftness)

KaResult KaDbSun::setIntensity(double intensity)
{
  // Tested before assertWriteEnabled, so a refused value leaves the sun as it was.
  if (!kaEntityIntensityIsValid(intensity))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSunImpl::getImpl(this)->m_intensity = intensity;
  return eOk;
}

// Day and time are set in one call so that both are stored or neither is. A time of 86399999 is
// accepted, while 86400000 is refused, being midnight of the next day.
KaResult KaDbSun::setDateTime(KaInt32 julianDay, KaInt32 timeMs)
{
  if (julianDay <= 0 || timeMs < 0 || timeMs >= kDayMs)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSunImpl* p = KaDbSunImpl::getImpl(this);
  p->m_julianDay = julianDay;
  p->m_time = timeMs;
  return eOk;
}
