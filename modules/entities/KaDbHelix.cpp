/*
 * Files, audits, sets and transforms the values a helix was made from, on top of the spline it
 * inherits. One table of steps describes the DWG and DXF fields and supplies defaults to the
 * constructor; the axis vector and the constraint need hand-written steps. setHelix and
 * subTransformBy refuse bad input before they change anything, while values that came in from a
 * file are checked by the audit. setHelix stores the values only and does not rebuild the spline.
 */
#include "KaDbHelix.h"
#include "KaDbHelixImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaGeMatrix3d.h"

#include <cmath>

namespace
{
KaResult dwgInAxis(KaDbHelix* pHelix, KaDbDwgFiler* pFiler)
{
  KaDbHelixImpl::getImpl(pHelix)->m_axisVector = pFiler->rdVector3d();
  return eOk;
}

void dwgOutAxis(const KaDbHelix* pHelix, KaDbDwgFiler* pFiler)
{
  pFiler->wrVector3d(KaDbHelixImpl::getImpl(pHelix)->m_axisVector);
}

void dxfOutAxis(const KaDbHelix* pHelix, KaDbDxfFiler* pFiler)
{
  pFiler->wrVector3d(12, KaDbHelixImpl::getImpl(pHelix)->m_axisVector);
}

// A DWG file holds the constraint as DXF does (280): one byte.
KaResult dwgInConstrain(KaDbHelix* pHelix, KaDbDwgFiler* pFiler)
{
  // Filers other than the file one carry the full 16 bits. The width chosen here must match
  // dwgOutConstrain, or what is read afterwards starts at the wrong place.
  KaDbHelixImpl::getImpl(pHelix)->m_constrain =
      pFiler->filerType() == KaDb::kFileFiler ? KaInt16(pFiler->rdUInt8()) : pFiler->rdInt16();
  return eOk;
}

void dwgOutConstrain(const KaDbHelix* pHelix, KaDbDwgFiler* pFiler)
{
  const KaInt16 constrain = KaDbHelixImpl::getImpl(pHelix)->m_constrain;
  // The constraint values 0 to 2 fit in the one byte a file gives them.
  if (pFiler->filerType() == KaDb::kFileFiler)
    pFiler->wrUInt8(static_cast<KaUInt8>(constrain));
  else
    pFiler->wrInt16(constrain);
}
} // namespace

// After the spline: DXF release numbers (90, 91), axis point (10), start point (11), axis vector (12),
// radius, turns, turn height (40 to 42), handedness (290), constraint (280). DWG: the same fields in the
// same order.
template <>
struct KaDbClassDescription<KaDbHelix>
{
  using Base = KaDbSpline;
  using Impl = KaDbHelixImpl;
  using ImplBase = KaDbSplineImpl;
  static constexpr bool kDxfReadApart = true;
  // The order of the steps is the order of the fields in the file. The constraint is listed twice
  // on purpose: the custom step carries it in DWG and has no DXF functions, and the 280 field
  // carries it in DXF and has no DWG form. The axis vector's step has no DXF reader, as dxfReadOwn
  // takes group 12, and it names no default, so the Z direction comes from the member's
  // initializer.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbHelix"),
      kaField<&Impl::m_major, 90, KaDbDwgOp::kInt32>("major release", 31),
      kaField<&Impl::m_maint, 91, KaDbDwgOp::kInt32>("maintenance release", 8),
      kaField<&Impl::m_axisPoint, 10, KaDbDwgOp::kPoint3d>("axis point"),
      kaField<&Impl::m_startPoint, 11, KaDbDwgOp::kPoint3d>("start point"),
      kaCustom<KaDbHelix>("axis vector", dwgInAxis, dwgOutAxis, nullptr, dxfOutAxis),
      kaField<&Impl::m_radius, 40, KaDbDwgOp::kDouble>("radius", 1.0),
      kaField<&Impl::m_turns, 41, KaDbDwgOp::kDouble>("turns", 3.0),
      kaField<&Impl::m_turnHeight, 42, KaDbDwgOp::kDouble>("turn height", 1.0),
      kaField<&Impl::m_rightHanded, 290, KaDbDwgOp::kBool>("right handed", true),
      kaCustom<KaDbHelix>("constrain", dwgInConstrain, dwgOutConstrain, nullptr, nullptr),
      kaField<&Impl::m_constrain, 280, KaDbDwgOp::kNone>("constrain", 0));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbHelix, KaDbSpline, L"AcDbHelix", L"HELIX", KaDb::kDHL_2007, 0, 0, L"ObjectDBX Classes", 0)
KA_ENTITY_DEFINE_FILING_WITHOUT_R12_OUT(KaDbHelix)

namespace
{
// NaN and infinity both fail, as do 0 and negative values.
bool finitePositive(double v)
{
  return std::isfinite(v) && v > 0.0;
}
} // namespace

// R12 as the spline it draws: a polyline when the save made it one.
void KaDbHelix::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  KaDbSpline::dxfOutFields_R12(pFiler);
}

// False tells the caller that the group is not one handled here; nothing has been read from the
// filer then.
bool KaDbHelixImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode != 12)
    return false;
  pFiler->rdVector3d(m_axisVector);
  return true;
}

// Each finding is reported in any case, but a value changes only when the audit is fixing. The
// repairs are fixed values, not the constructor's defaults: bad turns become 1, where a new helix
// has 3.
void KaDbHelixImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSplineImpl::audit(pAudit);
  if (!finitePositive(m_radius))
  {
    kaEntityAuditFinding(pAudit, m_id, L"HELIX", L"radius " + kaEntityText(m_radius), KaString(L"not above zero"),
                         KaString(L"set to 1"));
    if (pAudit->fixErrors())
      m_radius = 1.0;
  }
  if (!finitePositive(m_turns))
  {
    kaEntityAuditFinding(pAudit, m_id, L"HELIX", L"turns " + kaEntityText(m_turns), KaString(L"not above zero"),
                         KaString(L"set to 1"));
    if (pAudit->fixErrors())
      m_turns = 1.0;
  }
  if (m_constrain < KaDbHelix::kTurnHeight || m_constrain > KaDbHelix::kHeight)
  {
    kaEntityAuditFinding(pAudit, m_id, L"HELIX", KaString().format(L"constraint %d", int(m_constrain)),
                         KaString(L"no constraint"), KaString(L"set to 0 (turn height)"));
    if (pAudit->fixErrors())
      m_constrain = KaDbHelix::kTurnHeight;
  }
  // The axis need not be of unit length; only a zero or non-finite vector gives no direction.
  if (!kaEntityFinite(m_axisVector) || m_axisVector.length() == 0.0)
  {
    kaEntityAuditFinding(pAudit, m_id, L"HELIX", L"axis " + kaEntityText(m_axisVector), KaString(L"no direction"),
                         KaString(L"set to the Z axis"));
    if (pAudit->fixErrors())
      m_axisVector = KaGeVector3d(0, 0, 1);
  }
}

// A single KaDbHelixImpl is handed down to the spline class, so the spline's methods and the
// helix's work on the same record.
KaDbHelix::KaDbHelix() : KaDbSpline(new KaDbHelixImpl)
{
  kadbDescribedDefaults<KaDbHelix>(*KaDbHelixImpl::getImpl(this));
}

// Each getter asserts read access and returns a copy of the member.
#define KA_HELIX_GETTER(Type, Name, Member) \
  Type KaDbHelix::Name() const                \
  {                                           \
    assertReadEnabled();                      \
    return KaDbHelixImpl::getImpl(this)->Member; \
  }

KA_HELIX_GETTER(KaGePoint3d, axisPoint, m_axisPoint)
KA_HELIX_GETTER(KaGeVector3d, axisVector, m_axisVector)
KA_HELIX_GETTER(KaGePoint3d, startPoint, m_startPoint)
KA_HELIX_GETTER(double, baseRadius, m_radius)
KA_HELIX_GETTER(double, turns, m_turns)
KA_HELIX_GETTER(double, turnHeight, m_turnHeight)
KA_HELIX_GETTER(bool, isRightHanded, m_rightHanded)
KA_HELIX_GETTER(KaInt16, constrain, m_constrain)

KaResult KaDbHelix::setHelix(const KaGePoint3d& axisPoint, const KaGeVector3d& axisVector, const KaGePoint3d& startPoint,
                             double radius, double turns, double turnHeight, bool rightHanded, KaInt16 constrain)
{
  // The turn height only has to be finite, so 0 (a flat coil) and negative values (a descent
  // against the axis) are accepted. The radius is not compared with the start point's distance
  // from the axis.
  if (!kaEntityFinite(axisVector) || axisVector.length() == 0.0 || !finitePositive(radius) || !finitePositive(turns) ||
      !std::isfinite(turnHeight) || constrain < kTurnHeight || constrain > kHeight || !kaEntityFinite(axisPoint) ||
      !kaEntityFinite(startPoint))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbHelixImpl* p = KaDbHelixImpl::getImpl(this);
  p->m_axisPoint = axisPoint;
  p->m_axisVector = axisVector;
  p->m_startPoint = startPoint;
  p->m_radius = radius;
  p->m_turns = turns;
  p->m_turnHeight = turnHeight;
  p->m_rightHanded = rightHanded;
  p->m_constrain = constrain;
  return eOk;
}

// Transforms the spline and the values together. The new axis is worked out on a copy and the
// spline goes first, so a refusal from either leaves the helix values as they were.
KaResult KaDbHelix::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbHelixImpl* p = KaDbHelixImpl::getImpl(this);
  KaGeVector3d axis = p->m_axisVector;
  axis.transformBy(xform);
  const double before = p->m_axisVector.length();
  // Written as negated comparisons so that a NaN length is refused along with zero.
  if (!(axis.length() > 0.0) || !(before > 0.0))
    return eInvalidInput;
  const KaResult res = KaDbSpline::subTransformBy(xform);
  if (res != eOk)
    return res;
  p->m_axisPoint.transformBy(xform);
  p->m_startPoint.transformBy(xform);
  // The height follows the stretch along the axis: scaling by 2 takes an axis of length 1 to 2 and
  // a turn height of 3 to 6, while a rotation gives a ratio of 1. The stored axis keeps its new
  // length, so the old length has to be taken before it is replaced.
  p->m_turnHeight *= axis.length() / before;
  p->m_axisVector = axis;
  // The radius is the start point's distance from the axis.
  const KaGeVector3d unit = axis / axis.length();
  const KaGeVector3d toStart = p->m_startPoint - p->m_axisPoint;
  // Taking away the part along the axis leaves the perpendicular distance: with a Z axis through
  // the origin, start point (3, 4, 5) leaves (3, 4, 0) and a radius of 5.
  const double radius = (toStart - unit * toStart.dotProduct(unit)).length();
  // A start point on the axis gives no radius, and the former one is kept.
  if (radius > 0.0)
    p->m_radius = radius;
  // A negative determinant means the matrix mirrors space, which turns a right-handed coil into a
  // left-handed one.
  const bool mirrored = xform.det() < 0.0;
  if (mirrored)
    p->m_rightHanded = !p->m_rightHanded;
  return eOk;
}
