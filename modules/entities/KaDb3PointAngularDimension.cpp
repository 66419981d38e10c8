/*
 * Files, moves, measures and audits an angular dimension held as a centre and two extension line
 * points. DXF groups are described field by field, while DWG data pass through the dwgIn and
 * dwgOut pair, whose orders must match. The public accessors check the open mode and then touch
 * the record, and the Impl methods work on the same three points. The definition point and the
 * normal come from the base record; the point is filed here in DWG, and both take part in the
 * angle.
 */
#include "KaDb3PointAngularDimension.h"
#include "KaDb3PointAngularDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

namespace
{
// Declared ahead because kSteps takes the addresses of both functions before their bodies appear.
KaResult dwgIn(KaDb3PointAngularDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDb3PointAngularDimension* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDb3PointAngularDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDb3PointAngularDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  // Each point has a DXF group but no DWG operation, and the custom step has DWG functions but
  // null DXF ones, so no value is filed twice in either format.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDb3PointAngularDimension"),
                 kaField<&Impl::m_xLine1, 13, KaDbDwgOp::kNone>("xLine1Point"),
                 kaField<&Impl::m_xLine2, 14, KaDbDwgOp::kNone>("xLine2Point"),
                 kaField<&Impl::m_center, 15, KaDbDwgOp::kNone>("centerPoint"),
                 kaCustom<KaDb3PointAngularDimension>("kind data", dwgIn, dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDb3PointAngularDimension, KaDbDimension, 23, L"AcDb3PointAngularDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDb3PointAngularDimension)

namespace
{
KaResult dwgIn(KaDb3PointAngularDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDb3PointAngularDimensionImpl* p = KaDb3PointAngularDimensionImpl::getImpl(pObject);
  // The definition point comes first for this kind, while KaDbAlignedDimension has it third. The
  // four reads are all alike, so a changed order would put points in the wrong fields without any
  // error.
  p->m_defPoint = pFiler->rdPoint3d();
  p->m_xLine1 = pFiler->rdPoint3d();
  p->m_xLine2 = pFiler->rdPoint3d();
  p->m_center = pFiler->rdPoint3d();
  return eOk;
}

void dwgOut(const KaDb3PointAngularDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDb3PointAngularDimensionImpl* p = KaDb3PointAngularDimensionImpl::getImpl(pObject);
  pFiler->wrPoint3d(p->m_defPoint);
  pFiler->wrPoint3d(p->m_xLine1);
  pFiler->wrPoint3d(p->m_xLine2);
  pFiler->wrPoint3d(p->m_center);
}
} // namespace

bool KaDb3PointAngularDimensionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // Claims no group: 13, 14 and 15 are fields of the description. The void casts only keep the
  // unused parameters from raising warnings.
  return (void)pFiler, (void)groupCode, false;
}

void KaDb3PointAngularDimensionImpl::kindPoints(std::vector<KaGePoint3d>& points) const
{
  points.push_back(m_xLine1);
  points.push_back(m_xLine2);
  points.push_back(m_center);
}

void KaDb3PointAngularDimensionImpl::transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs)
{
  // The points take the whole transform directly, so the two plane matrices have no part in it.
  m_xLine1.transformBy(xform);
  m_xLine2.transformBy(xform);
  m_center.transformBy(xform);
  (void)ocs;
  (void)newOcs;
}

double KaDb3PointAngularDimensionImpl::computeMeasurement() const
{
  // Two lines from a centre bound two arcs, for example 90 and 270 degrees, so the definition
  // point is passed too, to tell which one is meant.
  return angleThrough(m_center, m_xLine1, m_xLine2, m_defPoint, m_normal);
}

void KaDb3PointAngularDimensionImpl::auditKind(KaDbAuditInfo* pAudit)
{
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"xLine1Point", m_xLine1, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"xLine2Point", m_xLine2, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"centerPoint", m_center, m_defPoint);
}

KaDb3PointAngularDimension::KaDb3PointAngularDimension() : KaDbDimension(new KaDb3PointAngularDimensionImpl)
{
  kadbDescribedDefaults<KaDb3PointAngularDimension>(*KaDb3PointAngularDimensionImpl::getImpl(this));
}

KaGePoint3d KaDb3PointAngularDimension::xLine1Point() const
{
  assertReadEnabled();
  return KaDb3PointAngularDimensionImpl::getImpl(this)->m_xLine1;
}

void KaDb3PointAngularDimension::setXLine1Point(const KaGePoint3d& value)
{
  // Changes this one point only; the definition point and the other origins stay, and
  // computeMeasurement works from whatever the record then holds.
  assertWriteEnabled();
  KaDb3PointAngularDimensionImpl::getImpl(this)->m_xLine1 = value;
}

KaGePoint3d KaDb3PointAngularDimension::xLine2Point() const
{
  assertReadEnabled();
  return KaDb3PointAngularDimensionImpl::getImpl(this)->m_xLine2;
}

void KaDb3PointAngularDimension::setXLine2Point(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDb3PointAngularDimensionImpl::getImpl(this)->m_xLine2 = value;
}

KaGePoint3d KaDb3PointAngularDimension::centerPoint() const
{
  assertReadEnabled();
  return KaDb3PointAngularDimensionImpl::getImpl(this)->m_center;
}

void KaDb3PointAngularDimension::setCenterPoint(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDb3PointAngularDimensionImpl::getImpl(this)->m_center = value;
}
