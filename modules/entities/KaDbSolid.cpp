#include "KaDbSolid.h"
#include "KaDbSolidImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
KaResult dwgInCorners(KaDbSolid* pObject, KaDbDwgFiler* pFiler);
void dwgOutCorners(const KaDbSolid* pObject, KaDbDwgFiler* pFiler);
} // namespace

// DXF (marker AcDbTrace, as files name it for both kinds): thickness, the four corners, the normal.
// DWG: thickness, elevation, the corners as raw 2D points, extrusion.
template <>
struct KaDbClassDescription<KaDbSolid>
{
  using Base = KaDbEntity;
  using Impl = KaDbSolidImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbTrace"),
                 kaField<&Impl::m_thickness, 39, KaDbDwgOp::kNone>("thickness", 0.0, {}, kKaDbFieldSkipDefault),
                 kaField<&Impl::m_p0, 10, KaDbDwgOp::kNone>("first corner"),
                 kaField<&Impl::m_p1, 11, KaDbDwgOp::kNone>("second corner"),
                 kaField<&Impl::m_p2, 12, KaDbDwgOp::kNone>("third corner"),
                 kaField<&Impl::m_p3, 13, KaDbDwgOp::kNone>("fourth corner"), kaThicknessDwgStep<KaDbSolid>(),
                 kaCustom<KaDbSolid>("elevation and corners", dwgInCorners, dwgOutCorners, nullptr, nullptr),
                 kaNormalStep<KaDbSolid>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbSolid, 31, L"AcDbSolid", L"SOLID")
KA_ENTITY_DEFINE_FILING(KaDbSolid)

namespace
{
KaResult dwgInCorners(KaDbSolid* pObject, KaDbDwgFiler* pFiler)
{
  KaDbSolidImpl* p = KaDbSolidImpl::getImpl(pObject);
  const double elevation = pFiler->rdDouble();
  for (int i = 0; i < 4; ++i)
  {
    KaGePoint3d& corner = p->corners()[i];
    corner.x = kaEntityRdRawDouble(pFiler);
    corner.y = kaEntityRdRawDouble(pFiler);
    corner.z = elevation;
  }
  return eOk;
}

void dwgOutCorners(const KaDbSolid* pObject, KaDbDwgFiler* pFiler)
{
  KaDbSolidImpl* p = KaDbSolidImpl::getImpl(pObject);
  // One elevation holds for all four corners: the first one's.
  pFiler->wrDouble(p->m_p0.z);
  for (int i = 0; i < 4; ++i)
  {
    kaEntityWrRawDouble(pFiler, p->corners()[i].x);
    kaEntityWrRawDouble(pFiler, p->corners()[i].y);
  }
}
} // namespace

bool KaDbSolidImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  return kaEntityReadNormalGroup(this, pFiler, groupCode);
}

void KaDbSolidImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  static const wchar_t* const kNames[] = {L"first corner", L"second corner", L"third corner", L"fourth corner"};
  for (int i = 0; i < 4; ++i)
    kaEntityAuditPoint(pAudit, m_id, L"SOLID", kNames[i], corners()[i],
                       i > 0 && kaEntityFinite(corners()[i - 1]) ? corners()[i - 1] : KaGePoint3d::kOrigin);
  // The corners share one elevation (DWG keeps one).
  for (int i = 1; i < 4; ++i)
    if (kaEntityFinite(m_p0.z) && kaEntityFinite(corners()[i].z) && corners()[i].z != m_p0.z)
    {
      kaEntityAuditFinding(pAudit, m_id, L"SOLID", KaString(kNames[i]) + L" elevation " + kaEntityText(corners()[i].z),
                           L"not the first corner's " + kaEntityText(m_p0.z), L"set to " + kaEntityText(m_p0.z));
      if (pAudit->fixErrors())
        corners()[i].z = m_p0.z;
    }
  kaEntityAuditPlanar(this, pAudit, L"SOLID");
}

KaDbSolid::KaDbSolid() : KaDbEntity(new KaDbSolidImpl)
{
  kadbDescribedDefaults<KaDbSolid>(*KaDbSolidImpl::getImpl(this));
}

KaResult KaDbSolid::getPointAt(KaUInt16 index, KaGePoint3d& point) const
{
  assertReadEnabled();
  if (index > 3)
    return eInvalidIndex;
  const KaDbSolidImpl* p = KaDbSolidImpl::getImpl(this);
  point = const_cast<KaDbSolidImpl*>(p)->corners()[index];
  point.transformBy(kaEntityOcsToWorld(p->m_normal));
  return eOk;
}

KaResult KaDbSolid::setPointAt(KaUInt16 index, const KaGePoint3d& point)
{
  if (index > 3)
    return eInvalidIndex;
  assertWriteEnabled();
  KaDbSolidImpl* p = KaDbSolidImpl::getImpl(this);
  KaGePoint3d plane = point;
  p->corners()[index] = plane.transformBy(kaEntityOcsToWorld(p->m_normal).transpose());
  return eOk;
}

double KaDbSolid::thickness() const
{
  assertReadEnabled();
  return KaDbSolidImpl::getImpl(this)->m_thickness;
}

void KaDbSolid::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbSolidImpl::getImpl(this)->m_thickness = thickness;
}

KaGeVector3d KaDbSolid::normal() const
{
  assertReadEnabled();
  return KaDbSolidImpl::getImpl(this)->m_normal;
}

KaResult KaDbSolid::setNormal(const KaGeVector3d& normal)
{
  if (normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  KaGePoint3d world[4];
  for (KaUInt16 i = 0; i < 4; ++i)
    getPointAt(i, world[i]);
  assertWriteEnabled();
  KaDbSolidImpl::getImpl(this)->m_normal = normal.normal();
  for (KaUInt16 i = 0; i < 4; ++i)
    setPointAt(i, world[i]);
  return eOk;
}

KaResult KaDbSolid::transformBy(const KaGeMatrix3d& xform)
{
  KaDbSolidImpl* p = KaDbSolidImpl::getImpl(this);
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(p->m_normal);
  // The plane's normal after the matrix: the cross product of its moved axes.
  KaGeVector3d x(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  KaGeVector3d y(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  KaGeVector3d up = p->m_normal;
  x.transformBy(xform);
  y.transformBy(xform);
  up.transformBy(xform);
  KaGeVector3d normal = x.crossProduct(y);
  if (normal.isZeroLength() || xform.isSingular())
    return eInvalidInput;
  normal.normalize();
  assertWriteEnabled();
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(normal).transpose();
  for (int i = 0; i < 4; ++i)
    p->corners()[i].transformBy(toWorld).transformBy(xform).transformBy(toPlane);
  p->m_thickness *= up.dotProduct(normal);
  p->m_normal = normal;
  return eOk;
}

KaResult KaDbSolid::getGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbSolidImpl* p = KaDbSolidImpl::getImpl(this);
  KaGeExtents3d box;
  const KaGeVector3d up = p->m_normal * p->m_thickness;
  for (KaUInt16 i = 0; i < 4; ++i)
  {
    KaGePoint3d corner;
    getPointAt(i, corner);
    box.addPoint(corner).addPoint(corner + up);
  }
  extents = box;
  return eOk;
}
