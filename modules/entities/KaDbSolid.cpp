/*
 * Gives SOLID its class registration, its filing and its public members, leaving the geometry to
 * the record it shares with TRACE. Thickness access and the normal getter check the open state
 * here; the other calls pass the object along so that the shared code can check it at the right
 * moment.
 */
#include "KaDbSolid.h"
#include "KaDbSolidImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbSolidLikeDescription.h"

template <>
struct KaDbClassDescription<KaDbSolid> : KaDbSolidLikeDescription<KaDbSolid, KaDbSolidImpl>
{
};

KA_ENTITY_DEFINE_MEMBERS(KaDbSolid, 31, L"AcDbSolid", L"SOLID")
KA_ENTITY_DEFINE_FILING(KaDbSolid)

KaDbSolid::KaDbSolid() : KaDbEntity(new KaDbSolidImpl)
{
  // The base constructor has already been given the new record, so getImpl finds one to set up.
  kadbDescribedDefaults<KaDbSolid>(*KaDbSolidImpl::getImpl(this));
}

KaResult KaDbSolid::getPointAt(KaUInt16 index, KaGePoint3d& point) const
{
  return KaDbSolidImpl::getImpl(this)->getPointAt(this, index, point);
}

KaResult KaDbSolid::setPointAt(KaUInt16 index, const KaGePoint3d& point)
{
  return KaDbSolidImpl::getImpl(this)->setPointAt(this, index, point);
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
  return KaDbSolidImpl::getImpl(this)->setNormal(this, normal);
}

KaResult KaDbSolid::subTransformBy(const KaGeMatrix3d& xform)
{
  return KaDbSolidImpl::getImpl(this)->transformBy(this, xform);
}

KaResult KaDbSolid::subGetGeomExtents(KaGeExtents3d& extents) const
{
  return KaDbSolidImpl::getImpl(this)->getGeomExtents(this, extents);
}
