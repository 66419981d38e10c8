/*
 * Measures how far a feature point lies from an origin along one axis of the dimension's plane,
 * and files the points this needs. Bit 64 of the inherited flags picks the axis, and the filing,
 * the measurement and the axis methods go by that one bit. The origin is the inherited definition
 * point. DXF takes the two points of this kind from the described fields, while DWG goes through a
 * pair of functions whose order must match.
 */
#include "KaDbOrdinateDimension.h"
#include "KaDbOrdinateDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

#include <cmath>

namespace
{
KaResult dwgIn(KaDbOrdinateDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDbOrdinateDimension* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDbOrdinateDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDbOrdinateDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  // The two points have no DWG operation because the "kind data" step files them, together with
  // the origin and the axis bit.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbOrdinateDimension"),
                 kaField<&Impl::m_definingPoint, 13, KaDbDwgOp::kNone>("definingPoint"),
                 kaField<&Impl::m_leaderEnd, 14, KaDbDwgOp::kNone>("leaderEndPoint"),
                 kaCustom<KaDbOrdinateDimension>("kind data", dwgIn, dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbOrdinateDimension, KaDbDimension, 20, L"AcDbOrdinateDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDbOrdinateDimension)

namespace
{
KaResult dwgIn(KaDbOrdinateDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDbOrdinateDimensionImpl* p = KaDbOrdinateDimensionImpl::getImpl(pObject);
  // The order must stay that of dwgOut: origin, feature point, leader end, axis byte.
  p->m_defPoint = pFiler->rdPoint3d();
  p->m_definingPoint = pFiler->rdPoint3d();
  p->m_leaderEnd = pFiler->rdPoint3d();
  // Only the lowest bit of the byte counts, and only bit 64 of the flags changes. Flags of 6 with
  // a byte of 1 become 70; flags of 70 with a byte of 0 go back to 6.
  p->m_flags = static_cast<KaInt16>((p->m_flags & ~64) | ((pFiler->rdUInt8() & 1) ? 64 : 0));
  return eOk;
}

void dwgOut(const KaDbOrdinateDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbOrdinateDimensionImpl* p = KaDbOrdinateDimensionImpl::getImpl(pObject);
  pFiler->wrPoint3d(p->m_defPoint);
  pFiler->wrPoint3d(p->m_definingPoint);
  pFiler->wrPoint3d(p->m_leaderEnd);
  pFiler->wrUInt8((p->m_flags & 64) ? 1 : 0);
}
} // namespace

bool KaDbOrdinateDimensionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // The kind has no groups beyond its described fields, so each code is answered as not known. The
  // casts to void only mark the parameters as used.
  return (void)pFiler, (void)groupCode, false;
}

void KaDbOrdinateDimensionImpl::kindPoints(std::vector<KaGePoint3d>& points) const
{
  points.push_back(m_definingPoint);
  points.push_back(m_leaderEnd);
}

void KaDbOrdinateDimensionImpl::transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs)
{
  // Lengths in the plane scale as its first axis does.
  KaGeVector3d axis(ocs(0, 0), ocs(1, 0), ocs(2, 0));
  // Column 0 of the plane's matrix is its X axis, of length 1, so the length after the transform
  // is the scale factor. Moving or turning leaves it at 1, and a uniform scale of 3 takes a
  // measurement of 5 to 15.
  axis.transformBy(xform);
  const double length = axis.length();
  m_definingPoint.transformBy(xform);
  m_leaderEnd.transformBy(xform);
  m_measurement *= length;
  (void)ocs;
  (void)newOcs;
}

// From the origin (the definition point) along the axis the flag names, in the plane.
double KaDbOrdinateDimensionImpl::computeMeasurement() const
{
  const KaGeMatrix3d ocs = kaEntityOcsToWorld(m_normal);
  const KaGeVector3d axis = (m_flags & 64) ? KaGeVector3d(ocs(0, 0), ocs(1, 0), ocs(2, 0))
                                           : KaGeVector3d(ocs(0, 1), ocs(1, 1), ocs(2, 1));
  // The absolute value makes the side of the origin irrelevant. With the normal along Z, an origin
  // of (1,1) and a feature point of (4,6), the result is 3 along X and 5 along Y.
  return std::fabs((m_definingPoint - m_defPoint).dotProduct(axis));
}

void KaDbOrdinateDimensionImpl::auditKind(KaDbAuditInfo* pAudit)
{
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"definingPoint", m_definingPoint, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"leaderEndPoint", m_leaderEnd, m_defPoint);
}

KaDbOrdinateDimension::KaDbOrdinateDimension() : KaDbDimension(new KaDbOrdinateDimensionImpl)
{
  kadbDescribedDefaults<KaDbOrdinateDimension>(*KaDbOrdinateDimensionImpl::getImpl(this));
}

KaGePoint3d KaDbOrdinateDimension::definingPoint() const
{
  assertReadEnabled();
  return KaDbOrdinateDimensionImpl::getImpl(this)->m_definingPoint;
}

void KaDbOrdinateDimension::setDefiningPoint(const KaGePoint3d& value)
{
  assertWriteEnabled();
  // Only the point changes here; the stored measurement stays as it was.
  KaDbOrdinateDimensionImpl::getImpl(this)->m_definingPoint = value;
}

KaGePoint3d KaDbOrdinateDimension::leaderEndPoint() const
{
  assertReadEnabled();
  return KaDbOrdinateDimensionImpl::getImpl(this)->m_leaderEnd;
}

void KaDbOrdinateDimension::setLeaderEndPoint(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbOrdinateDimensionImpl::getImpl(this)->m_leaderEnd = value;
}

bool KaDbOrdinateDimension::isUsingXAxis() const
{
  assertReadEnabled();
  return (KaDbOrdinateDimensionImpl::getImpl(this)->m_flags & 64) != 0;
}

void KaDbOrdinateDimension::useXAxis()
{
  assertWriteEnabled();
  // Sets the one bit and keeps the others, since the flags carry more than the axis.
  KaDbOrdinateDimensionImpl::getImpl(this)->m_flags |= 64;
}

void KaDbOrdinateDimension::useYAxis()
{
  assertWriteEnabled();
  // Y is simply the absence of the bit, so a dimension is measured along one axis or the other and
  // there is no unset state.
  KaDbOrdinateDimensionImpl::getImpl(this)->m_flags &= ~64;
}
