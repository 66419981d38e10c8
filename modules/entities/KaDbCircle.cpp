/*
 * Keeps a circle as a centre in plane coordinates and a radius, with normal and thickness in the
 * entity's plane part, and gives it filing, audit, editing and extents. Edits and world-space
 * queries go from the public object to its record, which gets the object passed in to make the
 * open checks; plain getters check for themselves. Points go to world through the matrix built
 * from the normal and back through its transpose, so the stored centre means something only
 * together with the normal.
 */
#include "KaDbCircle.h"
#include "KaDbCircleImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

// DXF: thickness, centre, radius, normal; DWG: centre, radius,
// thickness, extrusion.
template <>
struct KaDbClassDescription<KaDbCircle>
{
  using Base = KaDbEntity;
  using Impl = KaDbCircleImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // Thickness has two steps because its place differs: before the centre in DXF, after the radius
  // in DWG.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbCircle"),
                 kaThicknessDxfStep<KaDbCircle>(),
                 kaField<&Impl::m_center, 10, KaDbDwgOp::kPoint3d>("center"),
                 kaField<&Impl::m_radius, 40, KaDbDwgOp::kDouble>("radius"), kaThicknessDwgStep<KaDbCircle>(),
                 kaNormalStep<KaDbCircle>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbCircle, 18, L"AcDbCircle", L"CIRCLE")
KA_ENTITY_DEFINE_FILING(KaDbCircle)

bool KaDbCircleImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // The first reader that takes the group ends the test, so its value is read from the filer once.
  return kaEntityReadThicknessGroup(this, pFiler, groupCode) || kaEntityReadNormalGroup(this, pFiler, groupCode);
}

void KaDbCircleImpl::audit(KaDbAuditInfo* pAudit)
{
  auditCircle(pAudit, L"CIRCLE");
}

// A finite negative radius is replaced by its own size, so -5 becomes 5; for zero or NaN the
// replacement is 1e-10.
void KaDbCircleImpl::auditCircle(KaDbAuditInfo* pAudit, const wchar_t* dxfName)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, dxfName, L"center", m_center, KaGePoint3d::kOrigin);
  kaEntityAuditPlanar(this, pAudit, dxfName);
  // A radius of nothing draws nothing; the smallest positive one keeps the object and its handle.
  kaEntityAuditReal(pAudit, m_id, dxfName, L"radius", m_radius, 1e-10, 1e300, std::isfinite(m_radius) && m_radius < 0.0 ? -m_radius : 1e-10);
}

KaGePoint3d KaDbCircleImpl::center(const KaDbEntity* pEntity) const
{
  pEntity->assertReadEnabled();
  KaGePoint3d world = m_center;
  return world.transformBy(kaEntityOcsToWorld(planeNormal()));
}

void KaDbCircleImpl::setCenter(KaDbEntity* pEntity, const KaGePoint3d& center)
{
  pEntity->assertWriteEnabled();
  KaGePoint3d plane = center;
  // The transpose undoes the matrix because its axes are of unit length and square to each other.
  m_center = plane.transformBy(kaEntityOcsToWorld(planeNormal()).transpose());
}

KaResult KaDbCircleImpl::setRadius(KaDbEntity* pEntity, double radius)
{
  // Written as a negated comparison so that NaN, which fails every comparison, is refused along
  // with zero and negatives.
  if (!(radius > 0.0) || !std::isfinite(radius))
    return eInvalidInput;
  pEntity->assertWriteEnabled();
  m_radius = radius;
  return eOk;
}

KaResult KaDbCircleImpl::setNormal(KaDbEntity* pEntity, const KaGeVector3d& normal)
{
  if (normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  // Taken before the normal changes: the stored coordinates would name another place in the new
  // plane. Setting the centre again afterwards keeps the circle where it was in the world.
  const KaGePoint3d world = center(pEntity);
  pEntity->assertWriteEnabled();
  setPlaneNormal(normal.normal());
  setCenter(pEntity, world);
  return eOk;
}

KaGeExtents3d KaDbCircleImpl::extents(const KaDbEntity* pEntity, double startAngle, double endAngle) const
{
  pEntity->assertReadEnabled();
  const KaGeVector3d normal = planeNormal();
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(normal);
  KaGePoint3d world = m_center;
  world.transformBy(toWorld);
  // The first two columns of the matrix are the plane's axes in world coordinates, from which the
  // angles are measured.
  const KaGeVector3d x(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d y(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  return kaEntityArcExtents(world, x, y, m_radius, startAngle, endAngle, normal * planeThickness());
}

KaDbCircle::KaDbCircle() : KaDbEntity(new KaDbCircleImpl)
{
  kadbDescribedDefaults<KaDbCircle>(*KaDbCircleImpl::getImpl(this));
}

KaGePoint3d KaDbCircle::center() const
{
  return KaDbCircleImpl::getImpl(this)->center(this);
}

void KaDbCircle::setCenter(const KaGePoint3d& center)
{
  KaDbCircleImpl::getImpl(this)->setCenter(this, center);
}

double KaDbCircle::radius() const
{
  assertReadEnabled();
  return KaDbCircleImpl::getImpl(this)->m_radius;
}

KaResult KaDbCircle::setRadius(double radius)
{
  return KaDbCircleImpl::getImpl(this)->setRadius(this, radius);
}

double KaDbCircle::thickness() const
{
  assertReadEnabled();
  return KaDbCircleImpl::getImpl(this)->planeThickness();
}

void KaDbCircle::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbCircleImpl::getImpl(this)->setPlaneThickness(thickness);
}

KaGeVector3d KaDbCircle::normal() const
{
  assertReadEnabled();
  return KaDbCircleImpl::getImpl(this)->planeNormal();
}

KaResult KaDbCircle::setNormal(const KaGeVector3d& normal)
{
  return KaDbCircleImpl::getImpl(this)->setNormal(this, normal);
}

KaResult KaDbCircle::subTransformBy(const KaGeMatrix3d& xform)
{
  double scale = 0.0;
  // A scale that differs by direction would make an ellipse, which this record cannot hold. The
  // test comes before the write check, so a refused matrix leaves the circle untouched.
  if (!kaEntityUniformScale(xform, scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbCircleImpl* p = KaDbCircleImpl::getImpl(this);
  kaEntityTransformCircle(p, xform, nullptr, nullptr);
  return eOk;
}

KaResult KaDbCircle::subGetGeomExtents(KaGeExtents3d& extents) const
{
  // Equal angles ask for the full turn.
  extents = KaDbCircleImpl::getImpl(this)->extents(this, 0.0, 0.0);
  return eOk;
}
