/*
 * Files, audits and edits a light whose data sits in a KaDbLightImpl record. The step table in
 * KaDbClassDescription sets the order of the filed values; the five leading ones go through custom
 * functions, and dxfReadOwn takes the DXF groups that need more than a plain field read. The
 * public accessors assert read or write access and then reach the record through getImpl. Setters
 * of values with a range rule test them first, while audit checks type, intensity, position and
 * target of a record however it was filled.
 */
#include "KaDbLight.h"
#include "KaDbLightImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

#include <cmath>
#include <numbers>

namespace
{
// Declared ahead because the step table takes their addresses; the bodies come after the
// description.
KaResult dwgInHead(KaDbLight* pLight, KaDbDwgFiler* pFiler);
void dwgOutHead(const KaDbLight* pLight, KaDbDwgFiler* pFiler);
void dxfOutHead(const KaDbLight* pLight, KaDbDxfFiler* pFiler);
} // namespace

// DXF: version (90), name, type, on, colour (63/421; files of before gave it as a second 90), plot
// glyph, intensity, position, target, attenuation, its limits, the cone (degrees), shadows. DWG: the
// same order (the cone in radians).
template <>
struct KaDbClassDescription<KaDbLight>
{
  using Base = KaDbEntity;
  using Impl = KaDbLightImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The order is the DWG order, so moving a step shifts all values filed after it. The head step
  // has no DXF reader (the nullptr), since dxfReadOwn takes its groups. Each cone angle has two
  // steps: a field with group 0 for the radians of DWG, and an angle step for the degrees of DXF.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbLight"), kaCustom<KaDbLight>("version, name, type, on, colour", dwgInHead, dwgOutHead, nullptr, dxfOutHead),
      kaField<&Impl::m_plotGlyph, 291, KaDbDwgOp::kBool>("plot glyph", false),
      kaField<&Impl::m_intensity, 40, KaDbDwgOp::kDouble>("intensity", 1.0),
      kaField<&Impl::m_position, 10, KaDbDwgOp::kPoint3d>("position"),
      kaField<&Impl::m_target, 11, KaDbDwgOp::kPoint3d>("target"),
      kaField<&Impl::m_attenuationType, 72, KaDbDwgOp::kInt32>("attenuation", 0),
      kaField<&Impl::m_useLimits, 292, KaDbDwgOp::kBool>("use limits", false),
      kaField<&Impl::m_limitStart, 41, KaDbDwgOp::kDouble>("limit start", 1.0),
      kaField<&Impl::m_limitEnd, 42, KaDbDwgOp::kDouble>("limit end", 10.0),
      kaField<&Impl::m_hotspot, 0, KaDbDwgOp::kDouble>("hotspot"),
      kaAngleDxfStep<KaDbLight, &Impl::m_hotspot, 50>("hotspot angle"),
      kaField<&Impl::m_falloff, 0, KaDbDwgOp::kDouble>("falloff"),
      kaAngleDxfStep<KaDbLight, &Impl::m_falloff, 51>("falloff angle"),
      kaField<&Impl::m_castShadows, 293, KaDbDwgOp::kBool>("cast shadows", true),
      kaField<&Impl::m_shadowType, 73, KaDbDwgOp::kInt32>("shadow type", 0),
      kaField<&Impl::m_shadowMapSize, 91, KaDbDwgOp::kInt16>("shadow map size", 256),
      kaField<&Impl::m_shadowSoftness, 280, KaDbDwgOp::kUInt8>("shadow softness", 1));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbLight, KaDbEntity, L"AcDbLight", L"LIGHT", KaDb::kDHL_2007, 0, 1025, L"SCENEOE", 0)

namespace
{
KaResult dwgInHead(KaDbLight* pLight, KaDbDwgFiler* pFiler)
{
  KaDbLightImpl* p = KaDbLightImpl::getImpl(pLight);
  p->m_version = pFiler->rdInt32();
  p->m_name = pFiler->rdString();
  // The record holds 16 bits but DWG files 32, so the read must stay 32 bits wide to match
  // dwgOutHead and leave the next value in place.
  p->m_type = static_cast<KaInt16>(pFiler->rdInt32());
  p->m_on = pFiler->rdBool();
  p->m_color.dwgIn(pFiler);
  return eOk;
}

// Mirrors dwgInHead call for call; a change in one needs the same change in the other.
void dwgOutHead(const KaDbLight* pLight, KaDbDwgFiler* pFiler)
{
  const KaDbLightImpl* p = KaDbLightImpl::getImpl(pLight);
  pFiler->wrInt32(p->m_version);
  pFiler->wrString(p->m_name);
  pFiler->wrInt32(p->m_type);
  pFiler->wrBool(p->m_on);
  p->m_color.dwgOut(pFiler);
}

void dxfOutHead(const KaDbLight* pLight, KaDbDxfFiler* pFiler)
{
  const KaDbLightImpl* p = KaDbLightImpl::getImpl(pLight);
  pFiler->wrInt32(90, p->m_version);
  pFiler->wrString(1, p->m_name);
  pFiler->wrInt16(70, p->m_type);
  pFiler->wrBool(290, p->m_on);
  p->m_color.dxfOut(pFiler, 1);
}
} // namespace

// Returns true when the group was consumed. Colour and both cone angles are offered the group in
// turn, and the first helper to take it ends the search; false means that none of them knew it.
bool KaDbLightImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 90:
    // Group 90 has two meanings, told apart by order alone. The first one is the version and sets
    // m_versionRead; a later one is the colour. So 90 = 1 followed by another 90 leaves m_version
    // at 1 and passes the second value to setColor.
    if (m_versionRead)
      m_color.setColor(static_cast<KaUInt32>(pFiler->rdInt32()));
    else
      m_version = pFiler->rdInt32();
    m_versionRead = true;
    return true;
  case 1:
    m_name = pFiler->rdString();
    return true;
  case 70:
    m_type = pFiler->rdInt16();
    return true;
  case 290:
    m_on = pFiler->rdBool();
    return true;
  default:
    return kaEntityReadLightColorGroup(m_color, pFiler, groupCode) || kaEntityReadAngleGroup(pFiler, groupCode, 50, m_hotspot) ||
           kaEntityReadAngleGroup(pFiler, groupCode, 51, m_falloff);
  }
}

void KaDbLightImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  // The kinds are the consecutive values 1 to 3, so two comparisons cover them: 0 and 4 are both
  // reported. The type changes to point only when the audit is fixing errors.
  if (m_type < KaDbLight::kDistant || m_type > KaDbLight::kSpot)
  {
    kaEntityAuditFinding(pAudit, m_id, L"LIGHT", KaString().format(L"light type %d", int(m_type)),
                         KaString(L"not distant, point or spot"), KaString(L"set to point"));
    if (pAudit->fixErrors())
      m_type = KaDbLight::kPoint;
  }
  kaEntityAuditIntensity(pAudit, m_id, L"LIGHT", m_intensity);
  kaEntityAuditPoint(pAudit, m_id, L"LIGHT", L"position", m_position, KaGePoint3d::kOrigin);
  // The fallback target lies one unit below the position, for example (2, 3, 4) for a light at (2,
  // 3, 5). It is computed from m_position, so the position has to be audited first.
  kaEntityAuditPoint(pAudit, m_id, L"LIGHT", L"target", m_target, m_position + KaGeVector3d(0, 0, -1));
}

KaDbLight::KaDbLight() : KaDbEntity(new KaDbLightImpl)
{
  kadbDescribedDefaults<KaDbLight>(*KaDbLightImpl::getImpl(this));
  // The described defaults come from the plain fields of the table. The colour belongs to the
  // custom head step, which states no default, so it is set here.
  KaDbLightImpl::getImpl(this)->m_color.setColorIndex(7);
}

// Returns a copy of the member after the read check, so callers never hold a reference into the
// record.
#define KA_LIGHT_GETTER(Type, Name, Member) \
  Type KaDbLight::Name() const                \
  {                                           \
    assertReadEnabled();                      \
    return KaDbLightImpl::getImpl(this)->Member; \
  }
// Assigns with no test of the value. Type, intensity and cone angles have range rules and so get
// written-out setters below.
#define KA_LIGHT_SETTER(Type, Name, Member)   \
  void KaDbLight::Name(Type value)            \
  {                                           \
    assertWriteEnabled();                     \
    KaDbLightImpl::getImpl(this)->Member = value; \
  }

KA_LIGHT_GETTER(KaString, name, m_name)
KA_LIGHT_SETTER(const KaString&, setName, m_name)
KA_LIGHT_GETTER(KaInt16, lightType, m_type)
KA_LIGHT_GETTER(bool, isOn, m_on)
KA_LIGHT_SETTER(bool, setOn, m_on)
KA_LIGHT_GETTER(KaCmColor, lightColor, m_color)
KA_LIGHT_SETTER(const KaCmColor&, setLightColor, m_color)
KA_LIGHT_GETTER(double, intensity, m_intensity)
KA_LIGHT_GETTER(KaGePoint3d, position, m_position)
KA_LIGHT_SETTER(const KaGePoint3d&, setPosition, m_position)
KA_LIGHT_GETTER(KaGePoint3d, targetLocation, m_target)
KA_LIGHT_SETTER(const KaGePoint3d&, setTargetLocation, m_target)
KA_LIGHT_GETTER(double, hotspotAngle, m_hotspot)
KA_LIGHT_GETTER(double, falloffAngle, m_falloff)
KA_LIGHT_GETTER(bool, castShadows, m_castShadows)
KA_LIGHT_SETTER(bool, setCastShadows, m_castShadows)

KaResult KaDbLight::setLightType(KaInt16 type)
{
  // Tested before assertWriteEnabled, so a refused value leaves the light untouched and asks for
  // no write access. The other checked setters keep the same order.
  if (type < kDistant || type > kSpot)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbLightImpl::getImpl(this)->m_type = type;
  return eOk;
}

KaResult KaDbLight::setIntensity(double intensity)
{
  if (!kaEntityIntensityIsValid(intensity))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbLightImpl::getImpl(this)->m_intensity = intensity;
  return eOk;
}

KaResult KaDbLight::setConeAngles(double hotspot, double falloff)
{
  // Written as a negated conjunction so that a NaN, which fails every comparison, is refused too.
  // Equal angles pass; a hotspot of 1.0 with a falloff of 0.5 does not. Both angles are set
  // together because their limit is mutual.
  if (!(hotspot >= 0.0 && hotspot <= falloff && falloff <= std::numbers::pi))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbLightImpl* p = KaDbLightImpl::getImpl(this);
  p->m_hotspot = hotspot;
  p->m_falloff = falloff;
  return eOk;
}

KaResult KaDbLight::subTransformBy(const KaGeMatrix3d& xform)
{
  // A singular matrix is refused before either point moves. Only position and target are
  // transformed; cone angles, limits and intensity keep their values.
  if (xform.isSingular())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbLightImpl* p = KaDbLightImpl::getImpl(this);
  p->m_position.transformBy(xform);
  p->m_target.transformBy(xform);
  return eOk;
}

KaResult KaDbLight::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  KaGeExtents3d box;
  // The box is the position alone: target, cone and glyph do not widen it. It replaces what the
  // caller had in extents instead of adding to it.
  box.addPoint(KaDbLightImpl::getImpl(this)->m_position);
  extents = box;
  return eOk;
}

KA_ENTITY_DEFINE_FILING(KaDbLight)
