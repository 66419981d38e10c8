/*
 * Files, transforms, audits and measures the length of an arc between two points about a centre.
 * DXF fields are described by group code, while DWG data runs through the pair dwgIn and dwgOut.
 * Saving to R12 takes three cooperating methods: decomposeForSave sets m_r12Form, saveAsClass then
 * answers the three-point angular class, and dxfOutFields_R12 writes the points that class can
 * hold. The flag must therefore be set before the class is asked for.
 */
#include "KaDbArcDimension.h"
#include "KaDbArcDimensionImpl.h"

#include "KaDb3PointAngularDimension.h"
#include "KaDbDimensionFiling.h"

#include <cmath>

namespace
{
// Declared ahead of their bodies because the step list below needs their addresses.
KaResult dwgIn(KaDbArcDimension* pObject, KaDbDwgFiler* pFiler);
void dwgOut(const KaDbArcDimension* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF: the kind's groups after the dimension's. DWG: the definition point and the kind's fields in the
// files' order.
template <>
struct KaDbClassDescription<KaDbArcDimension>
{
  using Base = KaDbDimension;
  using Impl = KaDbArcDimensionImpl;
  using ImplBase = KaDbDimensionImpl;
  static constexpr bool kDxfReadApart = true;
  // The fields marked kNone have no DWG operation of their own; the custom step at the end carries
  // them all in DWG. A new field has to be added here and also to both dwgIn and dwgOut, or one of
  // the two formats would lose it.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbArcDimension"),
                 kaField<&Impl::m_xLine1, 13, KaDbDwgOp::kNone>("xLine1Point"),
                 kaField<&Impl::m_xLine2, 14, KaDbDwgOp::kNone>("xLine2Point"),
                 kaField<&Impl::m_center, 15, KaDbDwgOp::kNone>("centerPoint"),
                 kaField<&Impl::m_isPartial, 70, KaDbDwgOp::kNone>("isPartial"),
                 kaField<&Impl::m_arcStart, 40, KaDbDwgOp::kNone>("arcStartParam"),
                 kaField<&Impl::m_arcEnd, 41, KaDbDwgOp::kNone>("arcEndParam"),
                 kaField<&Impl::m_hasLeader, 71, KaDbDwgOp::kNone>("hasLeader"),
                 kaField<&Impl::m_leader1, 16, KaDbDwgOp::kNone>("leader1Point"),
                 kaField<&Impl::m_leader2, 17, KaDbDwgOp::kNone>("leader2Point"),
                 kaCustom<KaDbArcDimension>("kind data", dwgIn, dwgOut, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DIMENSION_CLASS_DEFINE_MEMBERS(KaDbArcDimension, L"AcDbArcDimension", L"ARC_DIMENSION", 1025)
KA_DIMENSION_DEFINE_FILING_WITHOUT_R12_OUT(KaDbArcDimension)

// R12: the three-point angular kind of the same points (its block still draws the arc length).
void KaDbArcDimension::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const KaDbArcDimensionImpl* p = KaDbArcDimensionImpl::getImpl(this);
  // The part common to dimensions goes first, then the three points under the same groups 13, 14
  // and 15 the description uses. The parameters, the partial flag and the leader are not written,
  // as the warning in decomposeForSave tells the user.
  kaDimensionDxfOutR12(this, pFiler);
  pFiler->wrPoint3d(13, p->m_xLine1);
  pFiler->wrPoint3d(14, p->m_xLine2);
  pFiler->wrPoint3d(15, p->m_center);
}

namespace
{
KaResult dwgIn(KaDbArcDimension* pObject, KaDbDwgFiler* pFiler)
{
  KaDbArcDimensionImpl* p = KaDbArcDimensionImpl::getImpl(pObject);
  // The values carry no group code here, so position alone decides which field gets which value.
  // The sequence must match dwgOut exactly; one read moved or left out would shift everything
  // after it.
  p->m_defPoint = pFiler->rdPoint3d();
  p->m_xLine1 = pFiler->rdPoint3d();
  p->m_xLine2 = pFiler->rdPoint3d();
  p->m_center = pFiler->rdPoint3d();
  p->m_isPartial = pFiler->rdBool() ? 1 : 0;
  p->m_arcStart = pFiler->rdDouble();
  p->m_arcEnd = pFiler->rdDouble();
  p->m_hasLeader = pFiler->rdBool() ? 1 : 0;
  p->m_leader1 = pFiler->rdPoint3d();
  p->m_leader2 = pFiler->rdPoint3d();
  return eOk;
}

void dwgOut(const KaDbArcDimension* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbArcDimensionImpl* p = KaDbArcDimensionImpl::getImpl(pObject);
  pFiler->wrPoint3d(p->m_defPoint);
  pFiler->wrPoint3d(p->m_xLine1);
  pFiler->wrPoint3d(p->m_xLine2);
  pFiler->wrPoint3d(p->m_center);
  // DWG holds the flag as one bool while DXF files the integer, so a 5 in the field goes out as
  // true and is read back as 1.
  pFiler->wrBool(p->m_isPartial != 0);
  pFiler->wrDouble(p->m_arcStart);
  pFiler->wrDouble(p->m_arcEnd);
  pFiler->wrBool(p->m_hasLeader != 0);
  pFiler->wrPoint3d(p->m_leader1);
  pFiler->wrPoint3d(p->m_leader2);
}
} // namespace

bool KaDbArcDimensionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // Takes no group: the comma expression discards both arguments, which keeps them from counting
  // as unused, and its value is false.
  return (void)pFiler, (void)groupCode, false;
}

void KaDbArcDimensionImpl::kindPoints(std::vector<KaGePoint3d>& points) const
{
  points.push_back(m_xLine1);
  points.push_back(m_xLine2);
  points.push_back(m_center);
  // Without a leader its two points may still be at their initial zero, and reporting them would
  // add the origin to the dimension's points. The list thus has three entries, or five with a
  // leader.
  if (m_hasLeader)
  {
    points.push_back(m_leader1);
    points.push_back(m_leader2);
  }
}

void KaDbArcDimensionImpl::transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs)
{
  // The leader points move even while the flag is off, so they still fit the dimension if the
  // leader is switched on later.
  for (KaGePoint3d* q : {&m_xLine1, &m_xLine2, &m_center, &m_leader1, &m_leader2})
    q->transformBy(xform);
  // An angle has meaning only against the axes of its plane, so the conversion needs both the old
  // and the new plane. Both angles are converted before a mirror may swap them.
  m_arcStart = transformAngle(m_arcStart, xform, ocs, newOcs);
  m_arcEnd = transformAngle(m_arcEnd, xform, ocs, newOcs);
  // A mirror turns the arc the other way round.
  if (xform.det() < 0.0)
    std::swap(m_arcStart, m_arcEnd);
}

void KaDbArcDimensionImpl::auditKind(KaDbAuditInfo* pAudit)
{
  const wchar_t* name = dxfName();
  // m_xLine1 is audited first because the leader points below are audited with it as their
  // reference.
  kaEntityAuditPoint(pAudit, m_id, name, L"xLine1Point", m_xLine1, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, name, L"xLine2Point", m_xLine2, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, name, L"centerPoint", m_center, m_defPoint);
  kaEntityAuditPoint(pAudit, m_id, name, L"leader1Point", m_leader1, m_xLine1);
  kaEntityAuditPoint(pAudit, m_id, name, L"leader2Point", m_leader2, m_xLine1);
  kaEntityAuditReal(pAudit, m_id, name, L"arcStartParam", m_arcStart, -1e300, 1e300, 0.0);
  kaEntityAuditReal(pAudit, m_id, name, L"arcEndParam", m_arcEnd, -1e300, 1e300, 0.0);
}

// The radius times the angle the arc turns: its parameters where they differ, else the turn from one end
// to the other through the definition point.
double KaDbArcDimensionImpl::computeMeasurement() const
{
  // Taken from the centre to the first end only. With the centre at (0,0), that end at (2,0) and
  // parameters 0 and pi/2, the result is 2 times 1.5708, about 3.1416.
  const double radius = m_center.distanceTo(m_xLine1);
  // Normalising handles an arc that crosses the x axis: from 5.5 to 0.5 the difference is -5.0,
  // which becomes about 1.283. Equal parameters, such as the initial 0.0 and 0.0, say nothing
  // about the arc, so the points decide. The partial flag plays no part in the choice.
  const double sweep = m_arcStart != m_arcEnd ? kaEntityNormalAngle(m_arcEnd - m_arcStart)
                                              : angleThrough(m_center, m_xLine1, m_xLine2, m_defPoint, m_normal);
  return radius * sweep;
}

// ---- The class ----

KaDbArcDimension::KaDbArcDimension() : KaDbDimension(new KaDbArcDimensionImpl)
{
  kadbDescribedDefaults<KaDbArcDimension>(*KaDbArcDimensionImpl::getImpl(this));
}

KaRxClass* KaDbArcDimension::saveAsClass(KaRxClass* pClass) const
{
  // Relies on decomposeForSave having run for the current save; until then the flag is false and
  // the class passes through unchanged.
  return KaDbArcDimensionImpl::getImpl(this)->m_r12Form ? KaDb3PointAngularDimension::desc() : pClass;
}

KaSmartPtr<KaDbObject> KaDbArcDimension::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                          bool& exchangeXData)
{
  assertWriteEnabled(false, false);
  KaDbArcDimensionImpl* p = KaDbArcDimensionImpl::getImpl(this);
  // Assigned on each conversion, not only raised for R12, so a later save to a newer version
  // clears what an earlier R12 save left behind.
  p->m_r12Form = version <= KaDb::kDHL_R12;
  if (p->m_r12Form)
    kaEntityWarn(this, p->dxfName(),
                 KaString(L"written as a three-point angular DIMENSION of its points and block (its arc length, "
                          L"partial arc and leader left out), DXF ") +
                     kaEntityDxfVersionName(version) + L" cannot hold it");
  return KaDbDimension::decomposeForSave(version, replacementId, exchangeXData);
}

// Defines a getter and a setter that assert access before they touch the record. The setters store
// the value as given, with no range check or normalising. The two flags are written out by hand
// further down because they convert between bool and a 16-bit integer.
#define KA_ARC_DIMENSION_ACCESSORS(Type, Param, Get, Set, Member) \
  Type KaDbArcDimension::Get() const                              \
  {                                                               \
    assertReadEnabled();                                          \
    return KaDbArcDimensionImpl::getImpl(this)->Member;           \
  }                                                               \
  void KaDbArcDimension::Set(Param value)                         \
  {                                                               \
    assertWriteEnabled();                                         \
    KaDbArcDimensionImpl::getImpl(this)->Member = value;          \
  }

KA_ARC_DIMENSION_ACCESSORS(KaGePoint3d, const KaGePoint3d&, xLine1Point, setXLine1Point, m_xLine1)
KA_ARC_DIMENSION_ACCESSORS(KaGePoint3d, const KaGePoint3d&, xLine2Point, setXLine2Point, m_xLine2)
KA_ARC_DIMENSION_ACCESSORS(KaGePoint3d, const KaGePoint3d&, centerPoint, setCenterPoint, m_center)
KA_ARC_DIMENSION_ACCESSORS(double, double, arcStartParam, setArcStartParam, m_arcStart)
KA_ARC_DIMENSION_ACCESSORS(double, double, arcEndParam, setArcEndParam, m_arcEnd)
KA_ARC_DIMENSION_ACCESSORS(KaGePoint3d, const KaGePoint3d&, leader1Point, setLeader1Point, m_leader1)
KA_ARC_DIMENSION_ACCESSORS(KaGePoint3d, const KaGePoint3d&, leader2Point, setLeader2Point, m_leader2)
#undef KA_ARC_DIMENSION_ACCESSORS

bool KaDbArcDimension::isPartial() const
{
  assertReadEnabled();
  // Any nonzero value read from a file counts as true, whereas the setter stores just 0 or 1.
  return KaDbArcDimensionImpl::getImpl(this)->m_isPartial != 0;
}

void KaDbArcDimension::setIsPartial(bool partial)
{
  assertWriteEnabled();
  KaDbArcDimensionImpl::getImpl(this)->m_isPartial = partial ? 1 : 0;
}

bool KaDbArcDimension::hasLeader() const
{
  assertReadEnabled();
  return KaDbArcDimensionImpl::getImpl(this)->m_hasLeader != 0;
}

void KaDbArcDimension::setHasLeader(bool leader)
{
  assertWriteEnabled();
  // Clearing the flag keeps the leader points in the record; kindPoints merely stops reporting
  // them.
  KaDbArcDimensionImpl::getImpl(this)->m_hasLeader = leader ? 1 : 0;
}
