/*
 * Places an underlay in the drawing: keeps its placement, display settings and clip boundary,
 * files them in DWG and DXF, and checks, transforms and measures them. DWG goes through one
 * hand-written body, while DXF follows the step list, with clip points, rotation and normal read
 * by dxfReadOwn. Several setters refuse bad input before they touch the record; file reading does
 * not pass through them, so audit looks for much the same faults again and repairs them on
 * request.
 */
#include "KaDbUnderlayReference.h"
#include "KaDbUnderlayReferenceImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaGeExtents3d.h"

namespace
{
KaResult dwgInBody(KaDbUnderlayReference* pRef, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbUnderlayReference* pRef, KaDbDwgFiler* pFiler);
void dxfOutClip(const KaDbUnderlayReference* pRef, KaDbDxfFiler* pFiler);
} // namespace

// DXF: definition, position, scale factors, rotation (degrees), normal, flags, contrast, fade, the clip
// boundary's points. DWG: normal, position, scale factors, rotation, definition, flags, contrast, fade,
// the boundary's count and points.
template <>
struct KaDbClassDescription<KaDbUnderlayReference>
{
  using Base = KaDbEntity;
  using Impl = KaDbUnderlayReferenceImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The body step carries the DWG form, so the fields are marked kNone for DWG and serve DXF
  // alone; a new field has to be added here and in both body functions. The trailing values match
  // the member defaults of the record.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbUnderlayReference"),
                 kaCustom<KaDbUnderlayReference>("body", dwgInBody, dwgOutBody, nullptr, nullptr),
                 kaField<&Impl::m_defId, 340, KaDbDwgOp::kNone>("definition"),
                 kaField<&Impl::m_position, 10, KaDbDwgOp::kNone>("position"),
                 kaField<&Impl::m_scaleX, 41, KaDbDwgOp::kNone>("x scale", 1.0),
                 kaField<&Impl::m_scaleY, 42, KaDbDwgOp::kNone>("y scale", 1.0),
                 kaField<&Impl::m_scaleZ, 43, KaDbDwgOp::kNone>("z scale", 1.0),
                 kaAngleDxfStep<KaDbUnderlayReference, &Impl::m_rotation, 50>("rotation"),
                 kaCustom<KaDbUnderlayReference>("normal", nullptr, nullptr, nullptr,
                                                 kaEntityDxfOutNormal<KaDbUnderlayReference>),
                 kaField<&Impl::m_flags, 280, KaDbDwgOp::kNone>("flags", 2),
                 kaField<&Impl::m_contrast, 281, KaDbDwgOp::kNone>("contrast", 100),
                 kaField<&Impl::m_fade, 282, KaDbDwgOp::kNone>("fade", 0),
                 kaCustom<KaDbUnderlayReference>("clip boundary", nullptr, nullptr, nullptr, dxfOutClip));
  static_assert(kadbDescriptionIsSound(kSteps));
};

// No file names the base: only its kinds are made.
KA_CLASS_LIST_DEFINE_MEMBERS_WITH(KaDbUnderlayReference, KaDbEntity, L"AcDbUnderlayReference", L"", 0, 0, 0, L"", 0, KA_RX_NO_CONSTRUCTOR)

namespace
{
// Zero would flatten the underlay along an axis; NaN and infinity fail isfinite.
bool usableFactor(double f)
{
  return std::isfinite(f) && f != 0.0;
}

// Reads in the order dwgOutBody writes, with no marks between the fields, so a change to one needs
// the same change in the other.
KaResult dwgInBody(KaDbUnderlayReference* pRef, KaDbDwgFiler* pFiler)
{
  KaDbUnderlayReferenceImpl* p = KaDbUnderlayReferenceImpl::getImpl(pRef);
  p->m_normal = kaEntityReadNormal(pFiler->rdVector3d(), p->m_id);
  p->m_position = pFiler->rdPoint3d();
  p->m_scaleX = pFiler->rdDouble();
  p->m_scaleY = pFiler->rdDouble();
  p->m_scaleZ = pFiler->rdDouble();
  p->m_rotation = pFiler->rdDouble();
  p->m_defId = pFiler->rdHardPointerId();
  p->m_flags = pFiler->rdUInt8();
  p->m_contrast = pFiler->rdUInt8();
  p->m_fade = pFiler->rdUInt8();
  const KaInt32 count = pFiler->rdInt32();
  // Checked before it drives the loop: a negative count or one above 16777215 returns
  // eMakeMeProxy, with the fields before it already stored and the old boundary still in place.
  if (count < 0 || count > 0xFFFFFF)
    return eMakeMeProxy;
  p->m_clip.clear();
  for (KaInt32 i = 0; i < count; ++i)
    p->m_clip.push_back(pFiler->rdPoint2d());
  return eOk;
}

void dwgOutBody(const KaDbUnderlayReference* pRef, KaDbDwgFiler* pFiler)
{
  const KaDbUnderlayReferenceImpl* p = KaDbUnderlayReferenceImpl::getImpl(pRef);
  pFiler->wrVector3d(p->m_normal);
  pFiler->wrPoint3d(p->m_position);
  pFiler->wrDouble(p->m_scaleX);
  pFiler->wrDouble(p->m_scaleY);
  pFiler->wrDouble(p->m_scaleZ);
  pFiler->wrDouble(p->m_rotation);
  pFiler->wrHardPointerId(p->m_defId);
  pFiler->wrUInt8(p->m_flags);
  pFiler->wrUInt8(p->m_contrast);
  pFiler->wrUInt8(p->m_fade);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_clip.size()));
  for (const KaGePoint2d& point : p->m_clip)
    pFiler->wrPoint2d(point);
}

// DXF gets no count, just one group 11 for each point, which dxfReadOwn collects one by one. An
// empty boundary writes nothing.
void dxfOutClip(const KaDbUnderlayReference* pRef, KaDbDxfFiler* pFiler)
{
  for (const KaGePoint2d& point : KaDbUnderlayReferenceImpl::getImpl(pRef)->m_clip)
    pFiler->wrPoint2d(11, point);
}
} // namespace

KaDbUnderlayReferenceImpl* KaDbUnderlayReferenceImpl::getImpl(const KaDbUnderlayReference* pObject)
{
  return static_cast<KaDbUnderlayReferenceImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbUnderlayReferenceImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbUnderlayReference>(this, pFiler, groupCode, pData);
}

// Takes the groups that need more than a plain field: clip points, rotation and normal. True means
// the group was consumed.
bool KaDbUnderlayReferenceImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode == 11)
  {
    KaGePoint2d point;
    pFiler->rdPoint2d(point);
    m_clip.push_back(point);
    return true;
  }
  return kaEntityReadAngleGroup(pFiler, groupCode, 50, m_rotation) || kaEntityReadNormalGroup(this, pFiler, groupCode);
}

// Scales, then rotates within the plane, then turns the plane to its normal and adds the position.
// With scales 2 and 1, a quarter turn, normal Z and position (10, 0, 0), the point (1, 0) becomes
// (2, 0), then (0, 2), and ends at (10, 2, 0). The z scale plays no part, as the points are flat.
KaGePoint3d KaDbUnderlayReferenceImpl::toWorld(const KaGePoint2d& point) const
{
  const double x = point.x * m_scaleX, y = point.y * m_scaleY;
  const double c = std::cos(m_rotation), s = std::sin(m_rotation);
  KaGeVector3d along(x * c - y * s, x * s + y * c, 0.0);
  along.transformBy(kaEntityOcsToWorld(m_normal));
  return m_position + along;
}

void KaDbUnderlayReferenceImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  // The kind's DXF name (a record outside a drawing names the kinds together).
  const KaRxClass* pClass = m_id.isNull() ? nullptr : m_id.objectClass();
  const KaString kind = pClass && !pClass->dxfName().isEmpty() ? pClass->dxfName() : KaString(L"UNDERLAY");
  // Points into kind, which therefore has to live until the last finding is reported.
  const wchar_t* name = kind.c_str();
  kaEntityAuditPoint(pAudit, m_id, name, L"position", m_position, KaGePoint3d::kOrigin);
  kaEntityAuditReal(pAudit, m_id, name, L"rotation", m_rotation, -1e300, 1e300, 0.0);
  for (double* pFactor : {&m_scaleX, &m_scaleY, &m_scaleZ})
    if (!usableFactor(*pFactor))
    {
      kaEntityAuditFinding(pAudit, m_id, name, L"scale factor " + kaEntityText(*pFactor),
                           KaString(L"zero or not finite"), KaString(L"set to 1"));
      if (pAudit->fixErrors())
        *pFactor = 1.0;
    }
  // A normal of the wrong length keeps its direction: (0, 0, 2) becomes (0, 0, 1). A zero or
  // non-finite one has no direction to keep and becomes the Z axis.
  if (!kaEntityFinite(m_normal) || m_normal.isZeroLength() || std::fabs(m_normal.length() - 1.0) > 1e-9)
  {
    const bool usable = kaEntityFinite(m_normal) && !m_normal.isZeroLength();
    const KaGeVector3d fixed = usable ? m_normal.normal() : KaGeVector3d(0.0, 0.0, 1.0);
    kaEntityAuditFinding(pAudit, m_id, name, L"normal " + kaEntityText(m_normal),
                         KaString(usable ? L"not unit length" : L"not a direction"), L"set to " + kaEntityText(fixed));
    if (pAudit->fixErrors())
      m_normal = fixed;
  }
  // The value is an unsigned byte, so just the upper bound can be broken. A contrast of 130 is set
  // to 100 and a fade of 130 to 0, the defaults of the record.
  const auto percent = [&](const wchar_t* what, KaUInt8& value, KaUInt8 fixed) {
    if (value <= 100)
      return;
    kaEntityAuditFinding(pAudit, m_id, name, KaString(what) + KaString().format(L" %d", value),
                         KaString(L"not in [0, 100]"), KaString().format(L"set to %d", fixed));
    if (pAudit->fixErrors())
      value = fixed;
  };
  percent(L"contrast", m_contrast, 100);
  percent(L"fade", m_fade, 0);
  // No points means no boundary and passes; two points stand for opposite corners of a rectangle,
  // as subGetGeomExtents reads them. A single point, or one coordinate that is not finite,
  // condemns the whole boundary.
  bool clipSound = m_clip.empty() || m_clip.size() >= 2;
  for (const KaGePoint2d& point : m_clip)
    clipSound = clipSound && std::isfinite(point.x) && std::isfinite(point.y);
  if (!clipSound)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"clip boundary of %d points", static_cast<int>(m_clip.size())),
                         KaString(L"not a boundary of finite points"), KaString(L"removed"));
    if (pAudit->fixErrors())
    {
      m_clip.clear();
      // The clipped bit goes with the boundary, so flags 3 become 2.
      m_flags = static_cast<KaUInt8>(m_flags & ~KaDbUnderlayReference::kClipped);
    }
  }
}

KaDbUnderlayReference::KaDbUnderlayReference() : KaDbEntity(new KaDbUnderlayReferenceImpl)
{
  kadbDescribedDefaults<KaDbUnderlayReference>(*KaDbUnderlayReferenceImpl::getImpl(this));
}

KaDbObjectId KaDbUnderlayReference::definitionId() const
{
  assertReadEnabled();
  return KaDbUnderlayReferenceImpl::getImpl(this)->m_defId;
}

void KaDbUnderlayReference::setDefinitionId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  KaDbUnderlayReferenceImpl::getImpl(this)->m_defId = id;
}

KaGePoint3d KaDbUnderlayReference::position() const
{
  assertReadEnabled();
  return KaDbUnderlayReferenceImpl::getImpl(this)->m_position;
}

// The value is tested before write access is asked for, so a refused point leaves the record as it
// was.
KaResult KaDbUnderlayReference::setPosition(const KaGePoint3d& position)
{
  if (!kaEntityFinite(position))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbUnderlayReferenceImpl::getImpl(this)->m_position = position;
  return eOk;
}

KaGeScale3d KaDbUnderlayReference::scaleFactors() const
{
  assertReadEnabled();
  const KaDbUnderlayReferenceImpl* p = KaDbUnderlayReferenceImpl::getImpl(this);
  return KaGeScale3d(p->m_scaleX, p->m_scaleY, p->m_scaleZ);
}

// All three factors are tested before one is stored, so a refusal never leaves a mixed set.
// Negative factors are accepted.
KaResult KaDbUnderlayReference::setScaleFactors(const KaGeScale3d& scale)
{
  if (!usableFactor(scale.sx) || !usableFactor(scale.sy) || !usableFactor(scale.sz))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbUnderlayReferenceImpl* p = KaDbUnderlayReferenceImpl::getImpl(this);
  p->m_scaleX = scale.sx;
  p->m_scaleY = scale.sy;
  p->m_scaleZ = scale.sz;
  return eOk;
}

double KaDbUnderlayReference::rotation() const
{
  assertReadEnabled();
  return KaDbUnderlayReferenceImpl::getImpl(this)->m_rotation;
}

KaResult KaDbUnderlayReference::setRotation(double rotation)
{
  if (!std::isfinite(rotation))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbUnderlayReferenceImpl::getImpl(this)->m_rotation = rotation;
  return eOk;
}

KaGeVector3d KaDbUnderlayReference::normal() const
{
  assertReadEnabled();
  return KaDbUnderlayReferenceImpl::getImpl(this)->m_normal;
}

KaResult KaDbUnderlayReference::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, KaDbUnderlayReferenceImpl::getImpl(this)->m_normal, normal);
}

int KaDbUnderlayReference::flags() const
{
  assertReadEnabled();
  return KaDbUnderlayReferenceImpl::getImpl(this)->m_flags;
}

// The record holds the flags in one byte, so higher bits are dropped: 258 is stored as 2.
void KaDbUnderlayReference::setFlags(int flags)
{
  assertWriteEnabled();
  KaDbUnderlayReferenceImpl::getImpl(this)->m_flags = static_cast<KaUInt8>(flags);
}

int KaDbUnderlayReference::contrast() const
{
  assertReadEnabled();
  return KaDbUnderlayReferenceImpl::getImpl(this)->m_contrast;
}

KaResult KaDbUnderlayReference::setContrast(int value)
{
  if (value < 0 || value > 100)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbUnderlayReferenceImpl::getImpl(this)->m_contrast = static_cast<KaUInt8>(value);
  return eOk;
}

int KaDbUnderlayReference::fade() const
{
  assertReadEnabled();
  return KaDbUnderlayReferenceImpl::getImpl(this)->m_fade;
}

KaResult KaDbUnderlayReference::setFade(int value)
{
  if (value < 0 || value > 100)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbUnderlayReferenceImpl::getImpl(this)->m_fade = static_cast<KaUInt8>(value);
  return eOk;
}

std::vector<KaGePoint2d> KaDbUnderlayReference::clipBoundary() const
{
  assertReadEnabled();
  return KaDbUnderlayReferenceImpl::getImpl(this)->m_clip;
}

// Replaces the whole boundary; an empty list removes it. The kClipped flag is not touched here, so
// it has to be set or cleared through setFlags.
KaResult KaDbUnderlayReference::setClipBoundary(const std::vector<KaGePoint2d>& points)
{
  if (points.size() == 1 || points.size() == 2)
    return eInvalidInput;
  for (const KaGePoint2d& point : points)
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
      return eInvalidInput;
  assertWriteEnabled();
  KaDbUnderlayReferenceImpl::getImpl(this)->m_clip = points;
  return eOk;
}

// Carries the two axes of the plane through the transform and rebuilds normal, rotation and scales
// from them. Doubling about the origin doubles the position and each scale and keeps the rotation.
// A mirror that sends x to -x turns a Z normal to -Z, since the cross product of the moved axes
// flips, while the scales keep their signs.
KaResult KaDbUnderlayReference::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbUnderlayReferenceImpl* p = KaDbUnderlayReferenceImpl::getImpl(this);
  const KaGeMatrix3d planeToWorld = kaEntityOcsToWorld(p->m_normal);
  // Both axes start at unit length, so their lengths after the transform are the growth along each
  // of them.
  KaGeVector3d x(std::cos(p->m_rotation), std::sin(p->m_rotation), 0.0);
  KaGeVector3d y(-std::sin(p->m_rotation), std::cos(p->m_rotation), 0.0);
  x.transformBy(planeToWorld).transformBy(xform);
  y.transformBy(planeToWorld).transformBy(xform);
  KaGeVector3d z = p->m_normal;
  z.transformBy(xform);
  KaGeVector3d normal = x.crossProduct(y);
  // A transform that flattens an axis or the plane is refused here, before a member is changed.
  if (xform.isSingular() || x.isZeroLength() || y.isZeroLength() || normal.isZeroLength() || z.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  normal.normalize();
  p->m_position.transformBy(xform);
  KaGeVector3d along = x;
  // The rotation is measured in the plane coordinates of the new normal, so the moved x axis is
  // first taken back there; the transpose undoes the plane-to-world turn.
  along.transformBy(kaEntityOcsToWorld(normal).transpose());
  p->m_rotation = kaEntityNormalAngle(std::atan2(along.y, along.x));
  // Shear is not held: each axis keeps its length.
  p->m_scaleX *= x.length();
  p->m_scaleY *= y.length();
  p->m_scaleZ *= z.length();
  p->m_normal = normal;
  return eOk;
}

KaResult KaDbUnderlayReference::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbUnderlayReferenceImpl* p = KaDbUnderlayReferenceImpl::getImpl(this);
  if (p->m_clip.size() < 2)
    return eInvalidExtents;
  std::vector<KaGePoint2d> outline = p->m_clip;
  // Two points are opposite corners and are expanded to four before toWorld, because a turned
  // rectangle reaches past the given two. With unit scales at the origin and a turn of 45 degrees,
  // (0, 0) and (1, 1) both land on x = 0, while the other corners lie near x = 0.71 and -0.71.
  if (outline.size() == 2)
    outline = {outline[0], KaGePoint2d(outline[1].x, outline[0].y), outline[1], KaGePoint2d(outline[0].x, outline[1].y)};
  KaGeExtents3d box;
  for (const KaGePoint2d& point : outline)
    box.addPoint(p->toWorld(point));
  extents = box;
  return eOk;
}

KaResult KaDbUnderlayReference::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbUnderlayReference::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbUnderlayReference::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // dxfReadOwn appends each group 11, so without this a second read would add to the old boundary.
  KaDbUnderlayReferenceImpl::getImpl(this)->m_clip.clear();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbUnderlayReference::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
