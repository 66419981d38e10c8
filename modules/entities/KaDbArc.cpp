/*
 * Files, audits, edits and transforms a circular arc. A single list of steps describes its DXF and
 * DWG forms, and dxfReadOwn takes the DXF groups that need more than a plain field read. The
 * public methods work on the record behind the object, and those that touch a field directly
 * assert read or write access first.
 */
#include "KaDbArc.h"
#include "KaDbArcImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

// DXF: thickness, centre, radius, normal, then the angles after their own marker; DWG: centre, radius,
// thickness, extrusion, angles.
template <>
struct KaDbClassDescription<KaDbArc>
{
  using Base = KaDbEntity;
  using Impl = KaDbArcImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // Each angle appears twice: as a plain double with group code 0 for DWG, and as an angle step
  // with group 50 or 51 for DXF. A change to one form needs a look at the other.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbCircle"),
                 kaThicknessDxfStep<KaDbArc>(),
                 kaField<&Impl::m_center, 10, KaDbDwgOp::kPoint3d>("center"),
                 kaField<&Impl::m_radius, 40, KaDbDwgOp::kDouble>("radius"), kaThicknessDwgStep<KaDbArc>(),
                 kaNormalStep<KaDbArc>(), kaMarker(L"AcDbArc"),
                 kaField<&Impl::m_startAngle, 0, KaDbDwgOp::kDouble>("start angle"),
                 kaField<&Impl::m_endAngle, 0, KaDbDwgOp::kDouble>("end angle"),
                 kaAngleDxfStep<KaDbArc, &Impl::m_startAngle, 50>("start angle"),
                 kaAngleDxfStep<KaDbArc, &Impl::m_endAngle, 51>("end angle"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbArc, 17, L"AcDbArc", L"ARC")
KA_ENTITY_DEFINE_FILING(KaDbArc)

bool KaDbArcImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // Group 39 is the circle section's.
  if (groupCode == 39 && kadbDxfReadStateOf<KaDbClassDescription<KaDbArc>>(this).section != 0)
    return false;
  // The readers are tried from left to right and the first that takes the group ends the chain;
  // false means that none of them did.
  return kaEntityReadThicknessGroup(this, pFiler, groupCode) || kaEntityReadNormalGroup(this, pFiler, groupCode) ||
         kaEntityReadAngleGroup(pFiler, groupCode, 50, m_startAngle) ||
         kaEntityReadAngleGroup(pFiler, groupCode, 51, m_endAngle);
}

void KaDbArcImpl::audit(KaDbAuditInfo* pAudit)
{
  auditCircle(pAudit, L"ARC");
  // The limits are far wider than a full turn, so an angle of 7.0 read from a file lies within
  // them, although setStartAngle would have normalised it.
  kaEntityAuditReal(pAudit, m_id, L"ARC", L"start angle", m_startAngle, -1e9, 1e9, 0.0);
  kaEntityAuditReal(pAudit, m_id, L"ARC", L"end angle", m_endAngle, -1e9, 1e9, 0.0);
}

KaDbArc::KaDbArc() : KaDbEntity(new KaDbArcImpl)
{
  kadbDescribedDefaults<KaDbArc>(*KaDbArcImpl::getImpl(this));
}

KaGePoint3d KaDbArc::center() const
{
  // The record receives the object as well, since the stored centre is in plane coordinates and
  // the answer is a world point.
  return KaDbArcImpl::getImpl(this)->center(this);
}

void KaDbArc::setCenter(const KaGePoint3d& center)
{
  KaDbArcImpl::getImpl(this)->setCenter(this, center);
}

double KaDbArc::radius() const
{
  assertReadEnabled();
  return KaDbArcImpl::getImpl(this)->m_radius;
}

KaResult KaDbArc::setRadius(double radius)
{
  return KaDbArcImpl::getImpl(this)->setRadius(this, radius);
}

double KaDbArc::thickness() const
{
  assertReadEnabled();
  return KaDbArcImpl::getImpl(this)->planeThickness();
}

void KaDbArc::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbArcImpl::getImpl(this)->setPlaneThickness(thickness);
}

KaGeVector3d KaDbArc::normal() const
{
  assertReadEnabled();
  return KaDbArcImpl::getImpl(this)->planeNormal();
}

KaResult KaDbArc::setNormal(const KaGeVector3d& normal)
{
  return KaDbArcImpl::getImpl(this)->setNormal(this, normal);
}

double KaDbArc::startAngle() const
{
  assertReadEnabled();
  return KaDbArcImpl::getImpl(this)->m_startAngle;
}

void KaDbArc::setStartAngle(double angle)
{
  assertWriteEnabled();
  // Normalised on entry, so two inputs a whole turn apart are stored as the same angle.
  KaDbArcImpl::getImpl(this)->m_startAngle = kaEntityNormalAngle(angle);
}

double KaDbArc::endAngle() const
{
  assertReadEnabled();
  return KaDbArcImpl::getImpl(this)->m_endAngle;
}

void KaDbArc::setEndAngle(double angle)
{
  assertWriteEnabled();
  KaDbArcImpl::getImpl(this)->m_endAngle = kaEntityNormalAngle(angle);
}

KaResult KaDbArc::subTransformBy(const KaGeMatrix3d& xform)
{
  double scale = 0.0;
  // Tested before write access is asserted or anything is changed, so a refused matrix leaves the
  // arc as it was. Uneven scaling would turn the circle into an ellipse, which this record cannot
  // hold.
  if (!kaEntityUniformScale(xform, scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbArcImpl* p = KaDbArcImpl::getImpl(this);
  // The angles go in by address so that they can be changed together with the circle they belong
  // to.
  kaEntityTransformCircle(p, xform, &p->m_startAngle, &p->m_endAngle);
  return eOk;
}

KaResult KaDbArc::subGetGeomExtents(KaGeExtents3d& extents) const
{
  const KaDbArcImpl* p = KaDbArcImpl::getImpl(this);
  extents = p->extents(this, p->m_startAngle, p->m_endAngle);
  return eOk;
}
