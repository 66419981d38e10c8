/*
 * Stores, files, audits and transforms an ellipse or elliptical arc held as centre, unit normal,
 * major axis, radius ratio and two parameters. The minor axis is never stored: it is worked out as
 * normal cross major times the ratio, so those three must stay consistent with each other. Saving
 * to R12 turns the entity into a polyline. decomposeForSave has to run first, since it sets
 * m_r12Polyline, the flag that saveAsClass, dxfOutFields_R12 and hasXData then follow.
 */
#include "KaDbEllipse.h"
#include "KaDbEllipseImpl.h"

#include "KaDb2dPolyline.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The vector read passes through kaEntityReadNormal with the object's id before it is stored,
// rather than being taken as the file has it.
KaResult dwgInNormal(KaDbEllipse* pObject, KaDbDwgFiler* pFiler)
{
  KaDbEllipseImpl::getImpl(pObject)->m_normal = kaEntityReadNormal(pFiler->rdVector3d(), pObject->objectId());
  return eOk;
}

void dwgOutNormal(const KaDbEllipse* pObject, KaDbDwgFiler* pFiler)
{
  pFiler->wrVector3d(KaDbEllipseImpl::getImpl(pObject)->m_normal);
}
} // namespace

// DXF: centre, major axis, normal (always), ratio, parameters; DWG the same, the normal as a plain
// vector.
template <>
struct KaDbClassDescription<KaDbEllipse>
{
  using Base = KaDbEntity;
  using Impl = KaDbEllipseImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The steps run in this order and DWG values carry no labels, so moving a step would misread
  // existing drawings. The null in the normal's step is its missing DXF reader; dxfReadOwn takes
  // that group instead.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbEllipse"), kaField<&Impl::m_center, 10, KaDbDwgOp::kPoint3d>("center"),
      kaField<&Impl::m_majorAxis, 11, KaDbDwgOp::kPoint3d>("major axis"),
      kaCustom<KaDbEllipse>("normal", dwgInNormal, dwgOutNormal, nullptr, kaEntityDxfOutNormalAlways<KaDbEllipse>),
      kaField<&Impl::m_ratio, 40, KaDbDwgOp::kDouble>("radius ratio", 1.0),
      kaField<&Impl::m_startParam, 41, KaDbDwgOp::kDouble>("start parameter", 0.0),
      kaField<&Impl::m_endParam, 42, KaDbDwgOp::kDouble>("end parameter", kTwoPi));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbEllipse, 35, L"AcDbEllipse", L"ELLIPSE")
KA_ENTITY_DEFINE_FILING_WITHOUT_R12_OUT(KaDbEllipse)

void KaDbEllipse::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  // The flag was settled by decomposeForSave for this save. In the polyline form the common entity
  // groups go out first, then the polyline's own groups and its vertices.
  if (KaDbEllipseImpl::getImpl(this)->m_r12Polyline)
  {
    KaDbEntity::dxfOutFields_R12(pFiler);
    writeR12Polyline(pFiler);
    return;
  }
  kaEntityDxfOutR12(this, pFiler);
}

namespace
{
// A point of the ellipse at a parameter, world coordinates.
KaGePoint3d pointAt(const KaDbEllipseImpl* p, double t)
{
  // The parameter is not the angle seen from the centre. With normal (0,0,1), major axis (2,0,0)
  // and ratio 0.5 the minor axis is (0,1,0), and a parameter of pi/4 gives (1.414, 0.707) from the
  // centre, which lies at about 26.6 degrees.
  const KaGeVector3d major = p->major();
  const KaGeVector3d minor = p->m_normal.crossProduct(major) * p->m_ratio;
  return p->m_center + major * std::cos(t) + minor * std::sin(t);
}

// The sweep of the parameters: a whole turn when they meet.
double sweepOf(const KaDbEllipseImpl* p)
{
  // The difference is brought into one turn, so an arc may run past zero: start 5 and end 1 give
  // -4, which becomes about 2.283. Start 0 and end two pi give 0, which the next line turns into a
  // whole turn.
  const double sweep = kaEntityNormalAngle(p->m_endParam - p->m_startParam);
  return sweep <= 1e-12 ? kTwoPi : sweep;
}

// Segments enough that no point of the ellipse is further than a thousandth of the major radius from
// its chord: the tightest bend has radius ratio^2 times the major radius.
int segmentsOf(const KaDbEllipseImpl* p)
{
  const double ratio = std::clamp(p->m_ratio, 1e-3, 1.0);
  // For a full circle the step is about 0.0894, and 6.2832 / 0.0894 rounds up to 71 segments; a
  // ratio of 0.5 halves the step and gives 141. Very flat ellipses run into the cap of 4096, and
  // short arcs still get 4.
  const double step = 2.0 * std::acos(1.0 - 1e-3) * ratio; // parameter step, tightened by the bend
  return std::clamp(static_cast<int>(std::ceil(sweepOf(p) / step)), 4, 4096);
}
} // namespace

// Both callers test the result for null and keep the ellipse's own class when there is no polyline
// class to write.
KaRxClass* KaDbEllipse::r12FormDesc()
{
  return KaDb2dPolyline::desc();
}

// The R12 form is the 2D polyline's class, registered by itself.
void KaDbEllipse::rxInitR12Form() {}

void KaDbEllipse::rxUninitR12Form() {}

// In the polyline form writeR12Polyline puts the extended data after the head itself, so the
// answer here is no; otherwise it would be written a second time, after the SEQEND.
bool KaDbEllipseImpl::hasXData(int version, int filerType) const
{
  return !(m_r12Polyline && version <= KaDb::kDHL_R12) && KaDbEntityImpl::hasXData(version, filerType);
}

bool KaDbEllipseImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  return kaEntityReadNormalGroup(this, pFiler, groupCode);
}

void KaDbEllipseImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, L"ELLIPSE", L"center", m_center, KaGePoint3d::kOrigin);
  KaGeVector3d& normal = m_normal;
  // The normal is checked before the major axis because the next check projects onto its plane. A
  // normal of (0,0,2) becomes (0,0,1); a zero or unfinite one has no direction to keep and becomes
  // the z axis.
  if (!kaEntityFinite(normal) || normal.isZeroLength() || std::fabs(normal.length() - 1.0) > 1e-9)
  {
    const KaGeVector3d fixed = kaEntityFinite(normal) && !normal.isZeroLength() ? normal.normal() : KaGeVector3d(0, 0, 1);
    kaEntityAuditFinding(pAudit, m_id, L"ELLIPSE", L"normal " + kaEntityText(normal), KaString(L"not a unit direction"),
                         L"set to " + kaEntityText(fixed));
    if (pAudit->fixErrors())
      normal = fixed;
  }
  // The major axis lies in the plane: its part along the normal is dropped.
  const KaGeVector3d major = this->major();
  // With normal (0,0,1) a major axis of (3,0,4) becomes (3,0,0). If nothing remains there is no
  // direction to rebuild the axis from, so that case is reported but not fixed.
  const KaGeVector3d inPlane = major - m_normal * major.dotProduct(m_normal);
  if (!kaEntityFinite(major) || inPlane.isZeroLength())
    kaEntityAuditFinding(pAudit, m_id, L"ELLIPSE", L"major axis " + kaEntityText(major),
                         KaString(L"no length in the ellipse's plane"), KaString(L"left as it is, erase the ellipse"));
  else if ((inPlane - major).length() > 1e-9 * major.length())
  {
    kaEntityAuditFinding(pAudit, m_id, L"ELLIPSE", L"major axis " + kaEntityText(major),
                         KaString(L"not perpendicular to the normal"), L"set to " + kaEntityText(inPlane));
    if (pAudit->fixErrors())
      m_majorAxis = KaGePoint3d(inPlane.x, inPlane.y, inPlane.z);
  }
  // The last argument goes to the nearer end: a ratio of 1.5 is given 1.0, while zero, negative
  // and unfinite ratios are given 1e-6.
  kaEntityAuditReal(pAudit, m_id, L"ELLIPSE", L"radius ratio", m_ratio, 1e-6, 1.0,
                    std::isfinite(m_ratio) && m_ratio > 1.0 ? 1.0 : 1e-6);
  kaEntityAuditReal(pAudit, m_id, L"ELLIPSE", L"start parameter", m_startParam, -1e9, 1e9, 0.0);
  kaEntityAuditReal(pAudit, m_id, L"ELLIPSE", L"end parameter", m_endParam, -1e9, 1e9, kTwoPi);
}

KaDbEllipse::KaDbEllipse() : KaDbEntity(new KaDbEllipseImpl)
{
  KaDbEllipseImpl* p = KaDbEllipseImpl::getImpl(this);
  // The described defaults give ratio 1 and parameters 0 to two pi. The major axis has no default
  // in its step, so it is set by hand; without it a new ellipse would rest on an axis nobody
  // chose.
  kadbDescribedDefaults<KaDbEllipse>(*p);
  p->m_majorAxis = KaGePoint3d(1.0, 0.0, 0.0);
}

KaGePoint3d KaDbEllipse::center() const
{
  assertReadEnabled();
  return KaDbEllipseImpl::getImpl(this)->m_center;
}

void KaDbEllipse::setCenter(const KaGePoint3d& center)
{
  assertWriteEnabled();
  KaDbEllipseImpl::getImpl(this)->m_center = center;
}

KaGeVector3d KaDbEllipse::majorAxis() const
{
  assertReadEnabled();
  return KaDbEllipseImpl::getImpl(this)->major();
}

KaGeVector3d KaDbEllipse::minorAxis() const
{
  assertReadEnabled();
  const KaDbEllipseImpl* p = KaDbEllipseImpl::getImpl(this);
  // The result is as long as the major axis times the ratio, provided the normal is a unit vector
  // and perpendicular to the major axis.
  return p->m_normal.crossProduct(p->major()) * p->m_ratio;
}

KaGeVector3d KaDbEllipse::normal() const
{
  assertReadEnabled();
  return KaDbEllipseImpl::getImpl(this)->m_normal;
}

double KaDbEllipse::radiusRatio() const
{
  assertReadEnabled();
  return KaDbEllipseImpl::getImpl(this)->m_ratio;
}

double KaDbEllipse::startParam() const
{
  assertReadEnabled();
  return KaDbEllipseImpl::getImpl(this)->m_startParam;
}

double KaDbEllipse::endParam() const
{
  assertReadEnabled();
  return KaDbEllipseImpl::getImpl(this)->m_endParam;
}

KaResult KaDbEllipse::set(const KaGePoint3d& center, const KaGeVector3d& normal, const KaGeVector3d& majorAxis,
                          double ratio, double startParam, double endParam)
{
  // The perpendicular test is relative to the axis length, so a major axis 1000 long may be off by
  // 1e-6 along the normal. All checks come before the first assignment, so a refused call leaves
  // the ellipse whole.
  if (normal.isZeroLength() || majorAxis.isZeroLength() || !(ratio > 0.0 && ratio <= 1.0) ||
      std::fabs(normal.normal().dotProduct(majorAxis)) > 1e-9 * majorAxis.length())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbEllipseImpl* p = KaDbEllipseImpl::getImpl(this);
  p->m_center = center;
  // The caller's normal may have any length. It is stored as a unit vector because the minor axis
  // is computed from it and would otherwise be scaled too.
  p->m_normal = normal.normal();
  p->m_majorAxis = KaGePoint3d(majorAxis.x, majorAxis.y, majorAxis.z);
  p->m_ratio = ratio;
  p->m_startParam = startParam;
  p->m_endParam = endParam;
  return eOk;
}

KaResult KaDbEllipse::setRadiusRatio(double ratio)
{
  // The range test is written as a negation so that NaN, which fails both comparisons, is refused
  // as well.
  if (!(ratio > 0.0 && ratio <= 1.0))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbEllipseImpl::getImpl(this)->m_ratio = ratio;
  return eOk;
}

void KaDbEllipse::setStartParam(double param)
{
  // Any value is accepted here and in setEndParam, since sweepOf reduces the difference to one
  // turn. Making the two parameters equal gives the whole ellipse, not an empty arc.
  assertWriteEnabled();
  KaDbEllipseImpl::getImpl(this)->m_startParam = param;
}

void KaDbEllipse::setEndParam(double param)
{
  assertWriteEnabled();
  KaDbEllipseImpl::getImpl(this)->m_endParam = param;
}

KaGePoint3d KaDbEllipse::pointAtParam(double param) const
{
  assertReadEnabled();
  // The parameter is not limited to the arc: a value outside start and end still gives the point
  // on the full ellipse.
  return pointAt(KaDbEllipseImpl::getImpl(this), param);
}

KaResult KaDbEllipse::subTransformBy(const KaGeMatrix3d& xform)
{
  // Moved through three points of the ellipse: centre, major and minor vertex. Only a matrix that
  // keeps the axes perpendicular and their ratio keeps an ellipse described by the same parameters.
  double scale = 0.0;
  if (!kaEntityUniformScale(xform, scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbEllipseImpl* p = KaDbEllipseImpl::getImpl(this);
  KaGeVector3d major = p->major();
  KaGeVector3d normal = p->m_normal;
  major.transformBy(xform);
  normal.transformBy(xform);
  // A scaling matrix stretches the normal as well, by 3 for a scale of 3, so its length is
  // restored. The major axis keeps its new length, which is how the ellipse grows.
  normal.normalize();
  p->m_center.transformBy(xform);
  p->m_majorAxis = KaGePoint3d(major.x, major.y, major.z);
  // Mirroring x with normal (0,0,1), major (2,0,0) and ratio 0.5 gives major (-2,0,0). With the
  // normal flipped the minor axis is still (0,1,0), its true mirror image; unflipped it would be
  // (0,-1,0) and an arc would cover the wrong side.
  if (xform.det() < 0.0)
  {
    // A mirror turns the sweep round: the normal flips and the parameters keep their points.
    normal = -normal;
  }
  p->m_normal = normal;
  return eOk;
}

KaResult KaDbEllipse::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbEllipseImpl* p = KaDbEllipseImpl::getImpl(this);
  const KaGeVector3d major = p->major();
  const KaGeVector3d minor = p->m_normal.crossProduct(major) * p->m_ratio;
  const double sweep = sweepOf(p);
  KaGeExtents3d box;
  // The two ends are added first, since an arc may contain no extreme point at all.
  box.addPoint(pointAt(p, p->m_startParam)).addPoint(pointAt(p, p->m_startParam + sweep));
  for (int i = 0; i < 3; ++i)
  {
    // Along each axis the coordinate is centre + major cos t + minor sin t, which peaks at this
    // angle and is lowest half a turn later. For an arc from 0 to pi with major (2,0,0) and minor
    // (0,1,0), the y peak at pi/2 counts, while 3 pi/2 lies beyond the sweep and y stays at or
    // above 0.
    const double a0 = std::atan2(minor[i], major[i]);
    for (double a : {a0, a0 + std::numbers::pi})
      if (kaEntityNormalAngle(a - p->m_startParam) <= sweep)
        box.addPoint(pointAt(p, a));
  }
  extents = box;
  return eOk;
}

KaSmartPtr<KaDbObject> KaDbEllipse::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                     bool& exchangeXData)
{
  KaDbEllipseImpl* p = KaDbEllipseImpl::getImpl(this);
  const bool polyline = version <= KaDb::kDHL_R12 && r12FormDesc();
  // The flag is also cleared here, so saving to a newer version after an R12 save writes a true
  // ellipse again.
  if (polyline != p->m_r12Polyline)
  {
    assertWriteEnabled(false, false);
    p->m_r12Polyline = polyline;
  }
  if (polyline)
    kaEntityWarn(this, L"ELLIPSE",
                 KaString().format(L"written as a POLYLINE of %d segments within a thousandth of its major radius, DXF ",
                                   segmentsOf(p)) +
                     kaEntityDxfVersionName(version) + L" cannot hold it");
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

KaRxClass* KaDbEllipse::saveAsClass(KaRxClass* pClass) const
{
  return KaDbEllipseImpl::getImpl(this)->m_r12Polyline && r12FormDesc() ? r12FormDesc() : pClass;
}

// R12 form: a 2D polyline in the ellipse's plane (or, for a file filer of a polyline form, vertices
// and the end of the sequence after its head).
void KaDbEllipse::writeR12Polyline(KaDbDxfFiler* pFiler) const
{
  const KaDbEllipseImpl* p = KaDbEllipseImpl::getImpl(this);
  // The matrix to the world is a pure rotation, so its transpose is its inverse and takes world
  // points into the plane's coordinates.
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(p->m_normal).transpose();
  KaGePoint3d center = p->m_center;
  center.transformBy(toPlane);
  // An exact comparison is enough because sweepOf returns kTwoPi itself when the parameters meet.
  const bool closed = sweepOf(p) >= kTwoPi;
  const int segments = segmentsOf(p);
  pFiler->wrInt16(66, 1);
  // The head's point carries only the elevation; x and y are zero, as DXF has it for a POLYLINE.
  // Group 66 before it announces the vertices that follow.
  pFiler->wrPoint3d(10, KaGePoint3d(0.0, 0.0, center.z));
  pFiler->wrInt16(70, closed ? 1 : 0);
  if (!kaEntityIsZAxis(p->m_normal))
    pFiler->wrVector3d(210, p->m_normal);
  // Extended data is the POLYLINE's, not the SEQEND's the object's own writing would end with.
  if (p->KaDbEntityImpl::hasXData(pFiler->dwgVersion(), pFiler->filerType()))
  {
    pFiler->writeXDataStart();
    const_cast<KaDbEllipseImpl*>(p)->dxfOutXData(pFiler);
  }
  const KaString layer = kaEntityDxfLayerName(this);
  // A closed polyline joins its last vertex to the first, so the end point is not repeated: a
  // circle of 71 segments has 71 vertices. A half circle of 36 segments needs 37 to reach its end.
  const int count = closed ? segments : segments + 1;
  for (int i = 0; i < count; ++i)
  {
    KaGePoint3d point = pointAt(p, p->m_startParam + sweepOf(p) * i / segments);
    point.transformBy(toPlane);
    pFiler->wrString(0, KaString(L"VERTEX"));
    pFiler->wrName(8, layer);
    // Each vertex takes the centre's z instead of its own, so rounding in the transform cannot
    // lift it off the polyline's elevation.
    pFiler->wrPoint3d(10, KaGePoint3d(point.x, point.y, center.z));
  }
  pFiler->wrString(0, KaString(L"SEQEND"));
  pFiler->wrName(8, layer);
}
