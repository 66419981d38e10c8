/*
 * Keeps a tolerance frame's placement, text and dimension style, and files, audits, transforms and
 * measures it. The rule shared by the editing methods is that the direction is a unit vector
 * perpendicular to the normal, so setNormal, setDirection and subTransformBy each re-establish it,
 * and the audit looks for records that break it. DXF values go out through the steps of the
 * description and come back partly through dxfReadOwn, while DWG passes through one pair of
 * functions that must mirror each other. The extents rest on the record's layout, which also
 * serves drawing.
 */
#include "KaDbFcf.h"
#include "KaDbFcfImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbStyleNames.h"

namespace
{
// Declared ahead because the step table below takes their addresses, while their bodies come after
// the member definitions.
KaResult dwgInBody(KaDbFcf* pFcf, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbFcf* pFcf, KaDbDwgFiler* pFiler);
void dxfOutStyle(const KaDbFcf* pFcf, KaDbDxfFiler* pFiler);
void dxfOutAxes(const KaDbFcf* pFcf, KaDbDxfFiler* pFiler);
} // namespace

// DXF: dimension style, location, text, normal, direction. DWG: the body of its version.
template <>
struct KaDbClassDescription<KaDbFcf>
{
  using Base = KaDbEntity;
  using Impl = KaDbFcfImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The order of the steps is the order of the DXF groups. For DWG, location and text are marked
  // kNone, so the whole body hangs on the last step.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbFcf"), kaCustom<KaDbFcf>("dimension style", nullptr, nullptr, nullptr, dxfOutStyle),
      kaField<&Impl::m_location, 10, KaDbDwgOp::kNone>("location"),
      kaField<&Impl::m_text, 1, KaDbDwgOp::kNone>("text"),
      kaCustom<KaDbFcf>("axes", dwgInBody, dwgOutBody, nullptr, dxfOutAxes));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbFcf, 46, L"AcDbFcf", L"TOLERANCE")
KA_ENTITY_DEFINE_FILING(KaDbFcf)

namespace
{
void dxfOutStyle(const KaDbFcf* pFcf, KaDbDxfFiler* pFiler)
{
  const KaDbFcfImpl* p = KaDbFcfImpl::getImpl(pFcf);
  pFiler->wrName(3, kaEntityDimStyleName(p->m_styleId, p->m_styleName));
}

void dxfOutAxes(const KaDbFcf* pFcf, KaDbDxfFiler* pFiler)
{
  const KaDbFcfImpl* p = KaDbFcfImpl::getImpl(pFcf);
  // Default axes, (0, 0, 1) and (1, 0, 0), are left out unless the filer wants defaults too; a new
  // record starts with the same values, so a missing group reads back correctly.
  const bool all = pFiler->includesDefaultValues();
  if (!kaEntityIsZAxis(p->m_normal) || all)
    pFiler->wrVector3d(210, p->m_normal);
  if (p->m_direction != KaGeVector3d(1.0, 0.0, 0.0) || all)
    pFiler->wrVector3d(11, p->m_direction);
}

KaResult dwgInBody(KaDbFcf* pFcf, KaDbDwgFiler* pFiler)
{
  KaDbFcfImpl* p = KaDbFcfImpl::getImpl(pFcf);
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    // This value is read only to move past it, and dwgOutBody writes 0 in its place. Files of
    // later versions lack all three values, so height and gap then keep what the record holds.
    pFiler->rdInt16();
    p->m_height = pFiler->rdDouble();
    p->m_gap = pFiler->rdDouble();
  }
  p->m_location = pFiler->rdPoint3d();
  p->m_direction = pFiler->rdVector3d();
  p->m_normal = kaEntityReadNormal(pFiler->rdVector3d(), pFcf->objectId());
  p->m_text = pFiler->rdString();
  p->m_styleId = pFiler->rdHardPointerId();
  return eOk;
}

void dwgOutBody(const KaDbFcf* pFcf, KaDbDwgFiler* pFiler)
{
  const KaDbFcfImpl* p = KaDbFcfImpl::getImpl(pFcf);
  // The version test and the order of values must stay in step with dwgInBody, as nothing in the
  // stream tells one value from another.
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    pFiler->wrInt16(0);
    pFiler->wrDouble(p->m_height);
    pFiler->wrDouble(p->m_gap);
  }
  pFiler->wrPoint3d(p->m_location);
  pFiler->wrVector3d(p->m_direction);
  pFiler->wrVector3d(p->m_normal);
  pFiler->wrString(p->m_text);
  pFiler->wrHardPointerId(kaEntityDimStyleToFile(p->m_styleId, pFcf->database(), p->m_styleName));
}
} // namespace

bool KaDbFcfImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 3:
    m_styleName = pFiler->rdString();
    // While being read, the frame may not belong to a database yet; the filer's database then
    // serves to find the style. The name is kept beside the id for the lookups that take both.
    m_styleId = kaEntityDimStyleId(database() ? database() : pFiler->database(), m_styleName);
    return true;
  case 11:
    pFiler->rdVector3d(m_direction);
    return true;
  default:
    return kaEntityReadNormalGroup(this, pFiler, groupCode);
  }
}

void KaDbFcfImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, L"TOLERANCE", L"location", m_location, KaGePoint3d::kOrigin);
  // The normal is audited before the direction, since the projection below is measured against it.
  kaEntityAuditPlanar(this, pAudit, L"TOLERANCE");
  // The part of the direction along the normal is taken off. With normal (0, 0, 1), (3, 0, 4)
  // leaves (3, 0, 0), to be set to (1, 0, 0). A direction that is not finite becomes the zero
  // vector and so takes the fallback axis.
  const KaGeVector3d inPlane = kaEntityFinite(m_direction) ? m_direction - m_normal * m_direction.dotProduct(m_normal)
                                                           : KaGeVector3d();
  if (inPlane.isZeroLength() || std::fabs(m_direction.length() - 1.0) > 1e-9 ||
      (inPlane - m_direction).length() > 1e-9)
  {
    const KaGeVector3d fixed = inPlane.isZeroLength() ? kaEntityOcsXAxis(m_normal) : inPlane.normal();
    kaEntityAuditFinding(pAudit, m_id, L"TOLERANCE", L"direction " + kaEntityText(m_direction),
                         KaString(L"not a unit direction in the frame's plane"), L"set to " + kaEntityText(fixed));
    if (pAudit->fixErrors())
      m_direction = fixed;
  }
}

KaDbFcf::KaDbFcf() : KaDbEntity(new KaDbFcfImpl)
{
  kadbDescribedDefaults<KaDbFcf>(*KaDbFcfImpl::getImpl(this));
}

KaGePoint3d KaDbFcf::location() const
{
  assertReadEnabled();
  return KaDbFcfImpl::getImpl(this)->m_location;
}

void KaDbFcf::setLocation(const KaGePoint3d& point)
{
  assertWriteEnabled();
  KaDbFcfImpl::getImpl(this)->m_location = point;
}

KaString KaDbFcf::text() const
{
  assertReadEnabled();
  return KaDbFcfImpl::getImpl(this)->m_text;
}

void KaDbFcf::setText(const KaString& text)
{
  assertWriteEnabled();
  KaDbFcfImpl::getImpl(this)->m_text = text;
}

KaGeVector3d KaDbFcf::normal() const
{
  assertReadEnabled();
  return KaDbFcfImpl::getImpl(this)->m_normal;
}

KaResult KaDbFcf::setNormal(const KaGeVector3d& normal)
{
  KaDbFcfImpl* p = KaDbFcfImpl::getImpl(this);
  const KaResult res = kaEntitySetNormal(this, p->m_normal, normal);
  if (res == eOk)
  {
    // The old direction may lean out of the new plane, so it is projected and brought back to unit
    // length. If it ran along the new normal nothing is left of it, and the plane's default X axis
    // takes over.
    const KaGeVector3d d = p->m_direction - p->m_normal * p->m_direction.dotProduct(p->m_normal);
    p->m_direction = d.isZeroLength() ? kaEntityOcsXAxis(p->m_normal) : d.normal();
  }
  return res;
}

KaGeVector3d KaDbFcf::direction() const
{
  assertReadEnabled();
  return KaDbFcfImpl::getImpl(this)->m_direction;
}

KaResult KaDbFcf::setDirection(const KaGeVector3d& direction)
{
  KaDbFcfImpl* p = KaDbFcfImpl::getImpl(this);
  if (!kaEntityFinite(direction))
    return eInvalidInput;
  // With normal (0, 0, 1), (3, 4, 5) becomes (3, 4, 0) and is stored as (0.6, 0.8, 0). A direction
  // along the normal leaves nothing and is refused before the record is touched.
  const KaGeVector3d d = direction - p->m_normal * direction.dotProduct(p->m_normal);
  if (d.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  p->m_direction = d.normal();
  return eOk;
}

KaDbObjectId KaDbFcf::dimensionStyle() const
{
  assertReadEnabled();
  return KaDbFcfImpl::getImpl(this)->m_styleId;
}

void KaDbFcf::setDimensionStyle(const KaDbObjectId& styleId)
{
  assertWriteEnabled();
  KaDbFcfImpl* p = KaDbFcfImpl::getImpl(this);
  p->m_styleId = styleId;
  // The name is renewed with the id, because dxfOutStyle and dimensionStyleName hand both to the
  // lookup.
  p->m_styleName = kaEntityDimStyleName(styleId, KaString());
}

KaString KaDbFcf::dimensionStyleName() const
{
  assertReadEnabled();
  const KaDbFcfImpl* p = KaDbFcfImpl::getImpl(this);
  return kaEntityDimStyleName(p->m_styleId, p->m_styleName);
}

KaResult KaDbFcf::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbFcfImpl* p = KaDbFcfImpl::getImpl(this);
  KaGeVector3d x = p->m_direction;
  // Two axes of the plane are transformed and the normal is rebuilt from them, so it stays
  // perpendicular to the plane even under uneven scaling. A matrix that flattens the plane to a
  // line or point is refused before anything changes.
  KaGeVector3d y = p->m_normal.crossProduct(p->m_direction);
  x.transformBy(xform);
  y.transformBy(xform);
  KaGeVector3d normal = x.crossProduct(y);
  if (x.isZeroLength() || normal.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbEntityImpl::transformContextData(this, xform);
  // A mirror keeps the frame readable: upright, read from left to right.
  if (xform.det() < 0.0)
  {
    // Negating both leaves their cross product, the frame's up axis, as the matrix mapped it.
    // Mirroring x to -x turns direction (1, 0, 0) into (-1, 0, 0) and the normal into (0, 0, -1);
    // the flips restore both.
    normal = -normal;
    x = -x;
  }
  p->m_location.transformBy(xform);
  // Only directions are kept here, so scaling moves the location but does not change the text
  // height or gap.
  p->m_direction = x.normal();
  p->m_normal = normal.normal();
  return eOk;
}

KaResult KaDbFcf::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbFcfImpl* p = KaDbFcfImpl::getImpl(this);
  const KaDbFcfImpl::Layout layout = p->layout(this);
  KaGeExtents3d box;
  box.addPoint(p->m_location);
  // Compartments are measured along the frame's own axes, so all four corners are needed once it
  // is turned. Without a database, at height 0.18 and gap 0.09, one single-character cell spans 0
  // to 0.36 along x and -0.18 to 0.18 along y.
  for (const KaDbFcfImpl::Compartment& c : layout.compartments)
    for (double u : {c.left, c.right})
      for (double v : {c.bottom, c.top})
        box.addPoint(p->m_location + layout.x * u + layout.y * v);
  extents = box;
  return eOk;
}
