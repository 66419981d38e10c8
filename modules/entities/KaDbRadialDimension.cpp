#include "KaDbRadialDimension.h"
#include "KaDbRadialDimensionImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbEntityMembers.h"

namespace
{
KaResult dwgIn(KaDbRadialDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDbRadialDimension* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: its points in the files' order.
template <>
struct KaDbClassDescription<KaDbRadialDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDbRadialDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_kindRead;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRadialDimension"),
                 kaField<&Impl::m_chordPoint, 15, KaDbDwgOp::kNone>("chordPoint"),
                 kaField<&Impl::m_leaderLength, 40, KaDbDwgOp::kNone>("leaderLength"),
                 kaCustom<KaDbRadialDimension>("kind data", dwgIn, dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbRadialDimension, KaDbDimension, 25, L"AcDbRadialDimension", L"DIMENSION")
KA_DIMENSION_DEFINE_FILING(KaDbRadialDimension)

namespace
{
KaResult dwgIn(KaDbRadialDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDbRadialDimensionImpl* p = KaDbRadialDimensionImpl::getImpl(pObject);
  p->m_defPoint = pFiler->rdPoint3d();
  p->m_chordPoint = pFiler->rdPoint3d();
  p->m_leaderLength = pFiler->rdDouble();
  return eOk;
}

void dwgOut(const KaDbRadialDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbRadialDimensionImpl* p = KaDbRadialDimensionImpl::getImpl(pObject);
  pFiler->wrPoint3d(p->m_defPoint);
  pFiler->wrPoint3d(p->m_chordPoint);
  pFiler->wrDouble(p->m_leaderLength);
}
} // namespace

bool KaDbRadialDimensionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  return (void)pFiler, (void)groupCode, false;
}

void KaDbRadialDimensionImpl::kindPoints(std::vector<KaGePoint3d>& points) const
{
  points.push_back(m_chordPoint);
}

void KaDbRadialDimensionImpl::transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs)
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

void KaDbRadialDimensionImpl::auditKind(KaDbAuditInfo* pAudit)
{
  kaEntityAuditPoint(pAudit, m_id, L"DIMENSION", L"chordPoint", m_chordPoint, m_defPoint);
  kaEntityAuditReal(pAudit, m_id, L"DIMENSION", L"leaderLength", m_leaderLength, -1e300, 1e300, 0.0);
}

KaDbRadialDimension::KaDbRadialDimension() : KaDbDimension(new KaDbRadialDimensionImpl)
{
  kadbDescribedDefaults<KaDbRadialDimension>(*KaDbRadialDimensionImpl::getImpl(this));
}

KaGePoint3d KaDbRadialDimension::chordPoint() const
{
  assertReadEnabled();
  return KaDbRadialDimensionImpl::getImpl(this)->m_chordPoint;
}

void KaDbRadialDimension::setChordPoint(const KaGePoint3d& value)
{
  assertWriteEnabled();
  KaDbRadialDimensionImpl::getImpl(this)->m_chordPoint = value;
}

double KaDbRadialDimension::leaderLength() const
{
  assertReadEnabled();
  return KaDbRadialDimensionImpl::getImpl(this)->m_leaderLength;
}

void KaDbRadialDimension::setLeaderLength(double value)
{
  assertWriteEnabled();
  KaDbRadialDimensionImpl::getImpl(this)->m_leaderLength = value;
}
