#include "KaDb2LineAngularDimension.h"
#include "KaDb2LineAngularDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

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
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_kindRead;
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
  p->m_arcPoint = kaDimensionRdPoint2d(pFiler, p->m_textMid.z);
  p->m_xLine1Start = pFiler->rdPoint3d();
  p->m_xLine1End = pFiler->rdPoint3d();
  p->m_xLine2Start = pFiler->rdPoint3d();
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
  return (void)pFiler, (void)groupCode, false;
}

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
  m_arcPoint.transformBy(ocs);
  m_arcPoint.transformBy(xform);
  m_arcPoint.transformBy(newOcs.transpose());
  (void)ocs;
  (void)newOcs;
}

void KaDb2LineAngularDimensionImpl::auditKind(KaDbAuditInfo* pAudit)
{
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
