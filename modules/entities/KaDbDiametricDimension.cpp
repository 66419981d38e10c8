#include "KaDbDiametricDimension.h"
#include "KaDbDiametricDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

namespace
{
KaResult dwgIn(KaDbDiametricDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDbDiametricDimension* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDbDiametricDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDbDiametricDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_kindRead;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbDiametricDimension"),
                 kaField<&Impl::m_chordPoint, 15, KaDbDwgOp::kNone>("chordPoint"),
                 kaField<&Impl::m_leaderLength, 40, KaDbDwgOp::kNone>("leaderLength"),
                 kaCustom<KaDbDiametricDimension>("kind data", dwgIn, dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbDiametricDimension, KaDbDimension, 26, L"AcDbDiametricDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDbDiametricDimension)

namespace
{
KaResult dwgIn(KaDbDiametricDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDbDiametricDimensionImpl* p = KaDbDiametricDimensionImpl::getImpl(pObject);
  p->m_defPoint = pFiler->rdPoint3d();
  p->m_chordPoint = pFiler->rdPoint3d();
  p->m_leaderLength = pFiler->rdDouble();
  return eOk;
}

void dwgOut(const KaDbDiametricDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbDiametricDimensionImpl* p = KaDbDiametricDimensionImpl::getImpl(pObject);
  pFiler->wrPoint3d(p->m_defPoint);
  pFiler->wrPoint3d(p->m_chordPoint);
  pFiler->wrDouble(p->m_leaderLength);
}
} // namespace

bool KaDbDiametricDimensionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  return (void)pFiler, (void)groupCode, false;
}

void KaDbDiametricDimensionImpl::kindPoints(std::vector<KaGePoint3d>& points) const
{
  points.push_back(m_chordPoint);
}

void KaDbDiametricDimensionImpl::transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs)
{
  // Lengths in the plane scale as its first axis does.
  KaGeVector3d axis(ocs(0, 0), ocs(1, 0), ocs(2, 0));
  axis.transformBy(xform);
  const double length = axis.length();
  m_chordPoint.transformBy(xform);
  m_leaderLength *= length;
  m_measurement *= length;
  (void)ocs;
  (void)newOcs;
}

void KaDbDiametricDimensionImpl::auditKind(KaDbAuditInfo* pAudit)
{
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"chordPoint", m_chordPoint, m_defPoint);
  kaEntityAuditReal(pAudit, m_id, L"DIMENSION", L"leaderLength", m_leaderLength, -1e300, 1e300, 0.0);
}

KaDbDiametricDimension::KaDbDiametricDimension() : KaDbDimension(new KaDbDiametricDimensionImpl)
{
  kadbDescribedDefaults<KaDbDiametricDimension>(*KaDbDiametricDimensionImpl::getImpl(this));
}

KaGePoint3d KaDbDiametricDimension::chordPoint() const
{
  assertReadEnabled();
  return KaDbDiametricDimensionImpl::getImpl(this)->m_chordPoint;
}

void KaDbDiametricDimension::setChordPoint(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbDiametricDimensionImpl::getImpl(this)->m_chordPoint = value;
}

double KaDbDiametricDimension::leaderLength() const
{
  assertReadEnabled();
  return KaDbDiametricDimensionImpl::getImpl(this)->m_leaderLength;
}

void KaDbDiametricDimension::setLeaderLength(double value)
{
  assertWriteEnabled();
  KaDbDiametricDimensionImpl::getImpl(this)->m_leaderLength = value;
}
