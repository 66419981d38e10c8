/*
 * Files, transforms, audits and measures a dimension of the angle between two lines. The record
 * mixes two coordinate systems: the line points and the definition point are world points, while
 * the arc point lies in the coordinates of the plane given by m_normal. Code that combines them
 * converts first, as kindPoints(), transformKind() and computeMeasurement() do. DXF output follows
 * the field steps of the class description, and DWG goes through the dwgIn()/dwgOut() pair, whose
 * orders must match.
 */
#include "KaDb2LineAngularDimension.h"
#include "KaDb2LineAngularDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
KaResult dwgIn(KaDb2LineAngularDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDb2LineAngularDimension* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDb2LineAngularDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDb2LineAngularDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  // kNone keeps the four points out of the described DWG data; the "kind data" step files them
  // instead, together with the definition point, which has no group of its own here.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDb2LineAngularDimension"),
                 kaField<&Impl::m_xLine1Start, 13, KaDbDwgOp::kNone>("xLine1Start"),
                 kaField<&Impl::m_xLine1End, 14, KaDbDwgOp::kNone>("xLine1End"),
                 kaField<&Impl::m_xLine2Start, 15, KaDbDwgOp::kNone>("xLine2Start"),
                 kaField<&Impl::m_arcPoint, 16, KaDbDwgOp::kNone>("arcPoint"),
                 kaCustom<KaDb2LineAngularDimension>("kind data", dwgIn, dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDb2LineAngularDimension, KaDbDimension, 24, L"AcDb2LineAngularDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDb2LineAngularDimension)

namespace
{
KaResult dwgIn(KaDb2LineAngularDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDb2LineAngularDimensionImpl* p = KaDb2LineAngularDimensionImpl::getImpl(pObject);
  // The 2D arc point takes its z from m_textMid, so the text position has to be read before this
  // step runs.
  p->m_arcPoint = kaDimensionRdPoint2d(pFiler, p->m_textMid.z);
  p->m_xLine1Start = pFiler->rdPoint3d();
  p->m_xLine1End = pFiler->rdPoint3d();
  p->m_xLine2Start = pFiler->rdPoint3d();
  // The definition point ends the second line and is filed last, after the start of that line.
  p->m_defPoint = pFiler->rdPoint3d();
  return eOk;
}

void dwgOut(const KaDb2LineAngularDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDb2LineAngularDimensionImpl* p = KaDb2LineAngularDimensionImpl::getImpl(pObject);
  kaDimensionWrPoint2d(pFiler, p->m_arcPoint);
  pFiler->wrPoint3d(p->m_xLine1Start);
  pFiler->wrPoint3d(p->m_xLine1End);
  pFiler->wrPoint3d(p->m_xLine2Start);
  pFiler->wrPoint3d(p->m_defPoint);
}
} // namespace

bool KaDb2LineAngularDimensionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // Claims no group code, so no group is consumed here.
  return (void)pFiler, (void)groupCode, false;
}

// Hands out world points, which is why the arc point is lifted out of the plane on a copy and the
// member stays as it was.
void KaDb2LineAngularDimensionImpl::kindPoints(std::vector<KaGePoint3d>& points) const
{
  points.push_back(m_xLine1Start);
  points.push_back(m_xLine1End);
  points.push_back(m_xLine2Start);
  KaGePoint3d arcPointWorld = m_arcPoint;
  arcPointWorld.transformBy(kaEntityOcsToWorld(m_normal));
  points.push_back(arcPointWorld);
}

void KaDb2LineAngularDimensionImpl::transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs)
{
  m_xLine1Start.transformBy(xform);
  m_xLine1End.transformBy(xform);
  m_xLine2Start.transformBy(xform);
  // The arc point goes from the old plane to the world, through the transform, then into the new
  // plane. The order matters because xform applies to world coordinates; the transpose undoes
  // newOcs since an orthonormal matrix has its transpose as inverse.
  m_arcPoint.transformBy(ocs);
  m_arcPoint.transformBy(xform);
  m_arcPoint.transformBy(newOcs.transpose());
  (void)ocs;
  (void)newOcs;
}

// The lines meet at the vertex; of the four angles between them the one holding the arc point is measured.
double KaDb2LineAngularDimensionImpl::computeMeasurement() const
{
  // Brings the world points into the plane, where the angle can be worked out from x and y alone.
  // The arc point is already there and is left out of the loop.
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(m_normal).transpose();
  KaGePoint3d a = m_xLine1Start, b = m_xLine1End, c = m_xLine2Start, d = m_defPoint, arc = m_arcPoint;
  for (KaGePoint3d* q : {&a, &b, &c, &d})
    q->transformBy(toPlane);
  const double d1x = b.x - a.x, d1y = b.y - a.y, d2x = d.x - c.x, d2y = d.y - c.y;
  const double cross = d1x * d2y - d1y * d2x;
  // The cross product is the product of the lengths times the sine of the angle, so the limit is
  // relative and holds at any drawing scale. A line of zero length makes both sides zero, which
  // only the second test catches. Parallel lines have no vertex, hence NaN.
  if (std::fabs(cross) < 1e-12 * (std::hypot(d1x, d1y) * std::hypot(d2x, d2y)) || cross == 0.0)
    return std::numeric_limits<double>::quiet_NaN();
  const double t = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / cross;
  const KaGePoint3d vertex(a.x + t * d1x, a.y + t * d1y, 0.0);
  const double pi = std::numbers::pi;
  const double at = kaEntityNormalAngle(std::atan2(arc.y - vertex.y, arc.x - vertex.x));
  const double r1 = std::atan2(d1y, d1x), r2 = std::atan2(d2y, d2x);
  // Each line counts in both directions, which gives the four sectors round the vertex. With
  // directions of 0 and 60 degrees, an arc point at 30 degrees lies in the first sector and yields
  // 60. At 90 degrees the first two sectors fail; the third, from 180 to 60, is turned round to
  // start at 60 with a sweep of 120, and 120 is returned.
  for (double s1 : {0.0, pi})
    for (double s2 : {0.0, pi})
    {
      const double from = kaEntityNormalAngle(r1 + s1), to = kaEntityNormalAngle(r2 + s2);
      double lo = from, sweep = kaEntityNormalAngle(to - from);
      // The angle between two rays is at most pi, so a larger sweep is replaced by the rest of the
      // turn, started from the other ray.
      if (sweep > pi)
      {
        lo = to;
        sweep = 2.0 * pi - sweep;
      }
      if (kaEntityNormalAngle(at - lo) <= sweep)
        return sweep;
    }
  return std::numeric_limits<double>::quiet_NaN();
}

void KaDb2LineAngularDimensionImpl::auditKind(KaDbAuditInfo* pAudit)
{
  // The last argument matches the coordinates of the point checked: the world definition point for
  // the line points, the plane's origin for the arc point.
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"xLine1Start", m_xLine1Start, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"xLine1End", m_xLine1End, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"xLine2Start", m_xLine2Start, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"arcPoint", m_arcPoint, KaGePoint3d::kOrigin);
}

KaDb2LineAngularDimension::KaDb2LineAngularDimension() : KaDbDimension(new KaDb2LineAngularDimensionImpl)
{
  kadbDescribedDefaults<KaDb2LineAngularDimension>(*KaDb2LineAngularDimensionImpl::getImpl(this));
}

KaGePoint3d KaDb2LineAngularDimension::xLine1Start() const
{
  assertReadEnabled();
  return KaDb2LineAngularDimensionImpl::getImpl(this)->m_xLine1Start;
}

void KaDb2LineAngularDimension::setXLine1Start(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDb2LineAngularDimensionImpl::getImpl(this)->m_xLine1Start = value;
}

KaGePoint3d KaDb2LineAngularDimension::xLine1End() const
{
  assertReadEnabled();
  return KaDb2LineAngularDimensionImpl::getImpl(this)->m_xLine1End;
}

void KaDb2LineAngularDimension::setXLine1End(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDb2LineAngularDimensionImpl::getImpl(this)->m_xLine1End = value;
}

KaGePoint3d KaDb2LineAngularDimension::xLine2Start() const
{
  assertReadEnabled();
  return KaDb2LineAngularDimensionImpl::getImpl(this)->m_xLine2Start;
}

void KaDb2LineAngularDimension::setXLine2Start(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDb2LineAngularDimensionImpl::getImpl(this)->m_xLine2Start = value;
}

// In the coordinates of the dimension's plane, not world ones; the setter stores its value in the
// same system without converting it.
KaGePoint3d KaDb2LineAngularDimension::arcPoint() const
{
  assertReadEnabled();
  return KaDb2LineAngularDimensionImpl::getImpl(this)->m_arcPoint;
}

void KaDb2LineAngularDimension::setArcPoint(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDb2LineAngularDimensionImpl::getImpl(this)->m_arcPoint = value;
}
