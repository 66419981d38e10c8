/*
 * Describes how a point is filed and implements its accessors, audit, transform and extents. All
 * of them work on the one KaDbPointImpl that the constructor makes, which the filing steps reach
 * through member pointers. The normal fixes the plane in which the x axis angle is measured, so a
 * transform has to renew the two together.
 */
#include "KaDbPoint.h"
#include "KaDbPointImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

// DXF: position, thickness, normal, the x axis angle; DWG: position, thickness, extrusion, angle.
template <>
struct KaDbClassDescription<KaDbPoint>
{
  using Base = KaDbEntity;
  using Impl = KaDbPointImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // Thickness and angle each take two steps. The thickness field has no DWG operation of its own
  // and leaves that to kaThicknessDwgStep, while the angle's field gives the DWG double and
  // kaAngleDxfStep its group 50.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbPoint"), kaField<&Impl::m_position, 10, KaDbDwgOp::kPoint3d>("position"),
                 kaField<&Impl::m_thickness, 39, KaDbDwgOp::kNone>("thickness", 0.0, {}, kKaDbFieldSkipDefault),
                 kaThicknessDwgStep<KaDbPoint>(), kaNormalStep<KaDbPoint>(),
                 kaField<&Impl::m_ecsRotation, 0, KaDbDwgOp::kDouble>("x axis angle", 0.0),
                 kaAngleDxfStep<KaDbPoint, &Impl::m_ecsRotation, 50, true>("x axis angle"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbPoint, 27, L"AcDbPoint", L"POINT")
KA_ENTITY_DEFINE_FILING(KaDbPoint)

bool KaDbPointImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // True when either helper takes the group; group 50 is tried only after the normal has declined.
  return kaEntityReadNormalGroup(this, pFiler, groupCode) ||
         kaEntityReadAngleGroup(pFiler, groupCode, 50, m_ecsRotation);
}

void KaDbPointImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, L"POINT", L"position", m_position, KaGePoint3d::kOrigin);
  kaEntityAuditPlanar(this, pAudit, L"POINT");
  kaEntityAuditReal(pAudit, m_id, L"POINT", L"x axis angle", m_ecsRotation, -1e9, 1e9, 0.0);
}

KaDbPoint::KaDbPoint() : KaDbEntity(new KaDbPointImpl)
{
  kadbDescribedDefaults<KaDbPoint>(*KaDbPointImpl::getImpl(this));
}

// Delegating first means that the record exists, with its defaults laid, before the position is
// stored.
KaDbPoint::KaDbPoint(const KaGePoint3d& position) : KaDbPoint()
{
  KaDbPointImpl::getImpl(this)->m_position = position;
}

KaGePoint3d KaDbPoint::position() const
{
  assertReadEnabled();
  return KaDbPointImpl::getImpl(this)->m_position;
}

void KaDbPoint::setPosition(const KaGePoint3d& position)
{
  assertWriteEnabled();
  KaDbPointImpl::getImpl(this)->m_position = position;
}

double KaDbPoint::thickness() const
{
  assertReadEnabled();
  return KaDbPointImpl::getImpl(this)->m_thickness;
}

void KaDbPoint::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbPointImpl::getImpl(this)->m_thickness = thickness;
}

KaGeVector3d KaDbPoint::normal() const
{
  assertReadEnabled();
  return KaDbPointImpl::getImpl(this)->m_normal;
}

KaResult KaDbPoint::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, KaDbPointImpl::getImpl(this)->m_normal, normal);
}

double KaDbPoint::ecsRotation() const
{
  assertReadEnabled();
  return KaDbPointImpl::getImpl(this)->m_ecsRotation;
}

void KaDbPoint::setEcsRotation(double angle)
{
  assertWriteEnabled();
  KaDbPointImpl::getImpl(this)->m_ecsRotation = angle;
}

KaResult KaDbPoint::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbPointImpl* p = KaDbPointImpl::getImpl(this);
  KaGeVector3d normal = p->m_normal;
  normal.transformBy(xform);
  const double length = normal.length();
  // Written as a negation so that a NaN length is refused along with zero. The test comes before
  // any change, so a refused matrix leaves the point as it was.
  if (!(length > 0.0) || xform.isSingular())
    return eInvalidInput;
  assertWriteEnabled();
  // The x axis follows the matrix, read again in the plane of the new normal.
  KaGeVector3d axis(std::cos(p->m_ecsRotation), std::sin(p->m_ecsRotation), 0.0);
  // Takes the axis from the old normal's plane into the world, where the matrix can act on it.
  // This must happen before m_normal is replaced below.
  axis.transformBy(kaEntityOcsToWorld(p->m_normal));
  axis.transformBy(xform);
  normal = normal / length;
  // The transpose of a rotation is its inverse, so this brings the axis back into plane
  // coordinates. For a quarter turn about z with the normal along z, angle 0 gives the axis (0, 1,
  // 0) and so the new angle pi/2.
  axis.transformBy(kaEntityOcsToWorld(normal).transpose());
  p->m_position.transformBy(xform);
  // The length is the stretch along the normal: scaling everything by 2 turns a thickness of 3
  // into 6.
  p->m_thickness *= length;
  p->m_normal = normal;
  if (!axis.isZeroLength())
    p->m_ecsRotation = kaEntityNormalAngle(std::atan2(axis.y, axis.x));
  return eOk;
}

KaResult KaDbPoint::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbPointImpl* p = KaDbPointImpl::getImpl(this);
  KaGeExtents3d box;
  // The second corner is the far end of the thickness. A point at z 0 with normal z and thickness
  // 5 spans z 0 to 5; with thickness 0 the box is the point alone.
  box.addPoint(p->m_position).addPoint(p->m_position + p->m_normal * p->m_thickness);
  extents = box;
  return eOk;
}
