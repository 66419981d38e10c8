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
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbCircle"),
                 kaField<&Impl::m_thickness, 39, KaDbDwgOp::kNone>("thickness", 0.0, {}, kKaDbFieldSkipDefault),
                 kaField<&Impl::m_center, 10, KaDbDwgOp::kPoint3d>("center"),
                 kaField<&Impl::m_radius, 40, KaDbDwgOp::kDouble>("radius"), kaThicknessDwgStep<KaDbCircle>(),
                 kaNormalStep<KaDbCircle>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbCircle, 18, L"AcDbCircle", L"CIRCLE")
KA_ENTITY_DEFINE_FILING(KaDbCircle)

bool KaDbCircleImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  return kaEntityReadNormalGroup(this, pFiler, groupCode);
}

void KaDbCircleImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, L"CIRCLE", L"center", m_center, KaGePoint3d::kOrigin);
  kaEntityAuditPlanar(this, pAudit, L"CIRCLE");
  // A radius of nothing draws nothing; the smallest positive one keeps the object and its handle.
  kaEntityAuditReal(pAudit, m_id, L"CIRCLE", L"radius", m_radius, 1e-10, 1e300, std::isfinite(m_radius) && m_radius < 0.0 ? -m_radius : 1e-10);
}

KaDbCircle::KaDbCircle() : KaDbEntity(new KaDbCircleImpl)
{
  kadbDescribedDefaults<KaDbCircle>(*KaDbCircleImpl::getImpl(this));
}

KaGePoint3d KaDbCircle::center() const
{
  assertReadEnabled();
  const KaDbCircleImpl* p = KaDbCircleImpl::getImpl(this);
  KaGePoint3d world = p->m_center;
  return world.transformBy(kaEntityOcsToWorld(p->m_normal));
}

void KaDbCircle::setCenter(const KaGePoint3d& center)
{
  assertWriteEnabled();
  KaDbCircleImpl* p = KaDbCircleImpl::getImpl(this);
  KaGePoint3d plane = center;
  p->m_center = plane.transformBy(kaEntityOcsToWorld(p->m_normal).transpose());
}

double KaDbCircle::radius() const
{
  assertReadEnabled();
  return KaDbCircleImpl::getImpl(this)->m_radius;
}

KaResult KaDbCircle::setRadius(double radius)
{
  if (!(radius > 0.0) || !std::isfinite(radius))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbCircleImpl::getImpl(this)->m_radius = radius;
  return eOk;
}

double KaDbCircle::thickness() const
{
  assertReadEnabled();
  return KaDbCircleImpl::getImpl(this)->m_thickness;
}

void KaDbCircle::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbCircleImpl::getImpl(this)->m_thickness = thickness;
}

KaGeVector3d KaDbCircle::normal() const
{
  assertReadEnabled();
  return KaDbCircleImpl::getImpl(this)->m_normal;
}

KaResult KaDbCircle::setNormal(const KaGeVector3d& normal)
{
  if (normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  const KaGePoint3d world = center();
  assertWriteEnabled();
  KaDbCircleImpl::getImpl(this)->m_normal = normal.normal();
  setCenter(world);
  return eOk;
}

KaResult KaDbCircle::transformBy(const KaGeMatrix3d& xform)
{
  double scale = 0.0;
  if (!kaEntityUniformScale(xform, scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbCircleImpl* p = KaDbCircleImpl::getImpl(this);
  kaEntityTransformCircle(p, xform, nullptr, nullptr);
  return eOk;
}

KaResult KaDbCircle::getGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbCircleImpl* p = KaDbCircleImpl::getImpl(this);
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(p->m_normal);
  KaGePoint3d world = p->m_center;
  world.transformBy(toWorld);
  const KaGeVector3d x(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d y(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  extents = kaEntityArcExtents(world, x, y, p->m_radius, 0.0, 0.0,
                               p->m_normal * p->m_thickness);
  return eOk;
}
