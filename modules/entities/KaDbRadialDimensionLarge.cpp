/*
 * Files, transforms and audits a jogged radial dimension, and turns it into a plain radial one for
 * R12. DXF uses the fields of the step list, while DWG uses a pair of functions with an order of
 * their own. For a save, decomposeForSave sets m_r12Form from the target version, and saveAsClass
 * then reads that flag to choose the class, so the first must run before the second. The centre
 * has no member here: it is the dimension's m_defPoint.
 */
#include "KaDbRadialDimensionLarge.h"
#include "KaDbRadialDimensionLargeImpl.h"

#include "KaDbDimensionFiling.h"
#include "KaDbRadialDimension.h"

namespace
{
// Declared ahead because kSteps names both functions before their bodies appear.
KaResult dwgIn(KaDbRadialDimensionLarge* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDbRadialDimensionLarge* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: the centre, the chord point, the leader length, the
// override centre and the jog point.
template <>
struct KaDbClassDescription<KaDbRadialDimensionLarge>
{
  using Base = KaDbDimension;
  using Impl = KaDbRadialDimensionLargeImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  // The fields follow the DXF order 13, 14, 15, 40 and are marked kNone for DWG, whose order
  // differs and is kept by dwgIn and dwgOut.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRadialDimensionLarge"),
                 kaField<&Impl::m_overrideCenter, 13, KaDbDwgOp::kNone>("overrideCenter"),
                 kaField<&Impl::m_jogPoint, 14, KaDbDwgOp::kNone>("jogPoint"),
                 kaField<&Impl::m_chordPoint, 15, KaDbDwgOp::kNone>("chordPoint"),
                 kaField<&Impl::m_leaderLength, 40, KaDbDwgOp::kNone>("leaderLength"),
                 kaCustom<KaDbRadialDimensionLarge>("kind data", dwgIn, dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DIMENSION_CLASS_DEFINE_MEMBERS(KaDbRadialDimensionLarge, L"AcDbRadialDimensionLarge", L"LARGE_RADIAL_DIMENSION", 1025)
KA_DIMENSION_DEFINE_FILING_WITHOUT_R12_OUT(KaDbRadialDimensionLarge)

// R12: the radial kind (its block still draws the jog).
void KaDbRadialDimensionLarge::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const KaDbRadialDimensionLargeImpl* p = KaDbRadialDimensionLargeImpl::getImpl(this);
  // The shared dimension groups go first, then only 15 and 40. Groups 13 and 14 are not written,
  // so a drawing read back from R12 has no override centre or jog point.
  kaDimensionDxfOutR12(this, pFiler);
  pFiler->wrPoint3d(15, p->m_chordPoint);
  pFiler->wrDouble(40, p->m_leaderLength);
}

namespace
{
KaResult dwgIn(KaDbRadialDimensionLarge* pObject, KaDbDwgFiler* pFiler)
{
  KaDbRadialDimensionLargeImpl* p = KaDbRadialDimensionLargeImpl::getImpl(pObject);
  // The reads must match dwgOut call for call, as nothing in DWG data names a value. Reading the
  // leader length one place early, for example, would take it from the chord point's bytes and
  // shift all that follows.
  p->m_defPoint = pFiler->rdPoint3d();
  p->m_chordPoint = pFiler->rdPoint3d();
  p->m_leaderLength = pFiler->rdDouble();
  p->m_overrideCenter = pFiler->rdPoint3d();
  p->m_jogPoint = pFiler->rdPoint3d();
  return eOk;
}

void dwgOut(const KaDbRadialDimensionLarge* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbRadialDimensionLargeImpl* p = KaDbRadialDimensionLargeImpl::getImpl(pObject);
  pFiler->wrPoint3d(p->m_defPoint);
  pFiler->wrPoint3d(p->m_chordPoint);
  pFiler->wrDouble(p->m_leaderLength);
  pFiler->wrPoint3d(p->m_overrideCenter);
  pFiler->wrPoint3d(p->m_jogPoint);
}
} // namespace

bool KaDbRadialDimensionLargeImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // Returns false for each group, reading nothing: the kind's four groups are already fields of
  // kSteps. The casts to void only keep the unused parameters from raising warnings.
  return (void)pFiler, (void)groupCode, false;
}

void KaDbRadialDimensionLargeImpl::kindPoints(std::vector<KaGePoint3d>& points) const
{
  // Appends to what the caller's list already holds. The centre is not among these points, being
  // m_defPoint.
  points.push_back(m_overrideCenter);
  points.push_back(m_jogPoint);
  points.push_back(m_chordPoint);
}

void KaDbRadialDimensionLargeImpl::transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs,
                                                 const KaGeMatrix3d& newOcs)
{
  // Lengths in the plane scale as its first axis does.
  KaGeVector3d axis(ocs(0, 0), ocs(1, 0), ocs(2, 0));
  // The axis has unit length before the transform, so its length afterwards is the scale along it.
  // With a uniform scale of 2 it becomes 2, and a leader length of 3 becomes 6; a pure rotation
  // leaves the length at 3.
  axis.transformBy(xform);
  for (KaGePoint3d* q : {&m_overrideCenter, &m_jogPoint, &m_chordPoint})
    q->transformBy(xform);
  m_leaderLength *= axis.length();
  (void)newOcs;
}

void KaDbRadialDimensionLargeImpl::auditKind(KaDbAuditInfo* pAudit)
{
  const wchar_t* name = dxfName();
  kaEntityAuditPoint(pAudit, m_id, name, L"overrideCenter", m_overrideCenter, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, name, L"jogPoint", m_jogPoint, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, name, L"chordPoint", m_chordPoint, m_defPoint);
  // The range passed is symmetric about zero, so a negative leader length lies within it.
  kaEntityAuditReal(pAudit, m_id, name, L"leaderLength", m_leaderLength, -1e300, 1e300, 0.0);
}

// ---- The class ----

KaDbRadialDimensionLarge::KaDbRadialDimensionLarge() : KaDbDimension(new KaDbRadialDimensionLargeImpl)
{
  kadbDescribedDefaults<KaDbRadialDimensionLarge>(*KaDbRadialDimensionLargeImpl::getImpl(this));
}

KaRxClass* KaDbRadialDimensionLarge::saveAsClass(KaRxClass* pClass) const
{
  // Until decomposeForSave has run, m_r12Form is false and the given class is returned unchanged.
  return KaDbRadialDimensionLargeImpl::getImpl(this)->m_r12Form ? KaDbRadialDimension::desc() : pClass;
}

KaSmartPtr<KaDbObject> KaDbRadialDimensionLarge::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                                  bool& exchangeXData)
{
  assertWriteEnabled(false, false);
  KaDbRadialDimensionLargeImpl* p = KaDbRadialDimensionLargeImpl::getImpl(this);
  // Assigned on each call, not only set for R12, so a later save to a newer version clears the
  // flag and gets the full class again.
  p->m_r12Form = version <= KaDb::kDHL_R12;
  if (p->m_r12Form)
    kaEntityWarn(this, p->dxfName(),
                 KaString(L"written as a radial DIMENSION of its centre, chord point and block (its override centre "
                          L"and jog point left out), DXF ") +
                     kaEntityDxfVersionName(version) + L" cannot hold it");
  return KaDbDimension::decomposeForSave(version, replacementId, exchangeXData);
}

// Param is separate from Type so that points are passed by const reference while the double goes
// by value.
#define KA_LARGE_RADIAL_ACCESSORS(Type, Param, Get, Set, Member) \
  Type KaDbRadialDimensionLarge::Get() const                     \
  {                                                              \
    assertReadEnabled();                                         \
    return KaDbRadialDimensionLargeImpl::getImpl(this)->Member;  \
  }                                                              \
  void KaDbRadialDimensionLarge::Set(Param value)                \
  {                                                              \
    assertWriteEnabled();                                        \
    KaDbRadialDimensionLargeImpl::getImpl(this)->Member = value; \
  }

// Setting the centre moves m_defPoint and so changes the measurement, which runs from there to the
// chord point: centre (0,0,0) and chord point (3,4,0) give 5, wherever the override centre lies.
KA_LARGE_RADIAL_ACCESSORS(KaGePoint3d, const KaGePoint3d&, center, setCenter, m_defPoint)
KA_LARGE_RADIAL_ACCESSORS(KaGePoint3d, const KaGePoint3d&, chordPoint, setChordPoint, m_chordPoint)
KA_LARGE_RADIAL_ACCESSORS(KaGePoint3d, const KaGePoint3d&, overrideCenter, setOverrideCenter, m_overrideCenter)
KA_LARGE_RADIAL_ACCESSORS(KaGePoint3d, const KaGePoint3d&, jogPoint, setJogPoint, m_jogPoint)
KA_LARGE_RADIAL_ACCESSORS(double, double, leaderLength, setLeaderLength, m_leaderLength)
#undef KA_LARGE_RADIAL_ACCESSORS
