/*
 * Defines the ray entity as a thin layer over its record: the table files base point and
 * direction, and the editing calls pass the entity along so that the record can make the open
 * checks. Saving to R12 takes a path of its own, which swaps the ray for a clipped line.
 */
#include "KaDbRay.h"
#include "KaDbRayImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

// DXF and DWG alike: base point, unit direction.
template <>
struct KaDbClassDescription<KaDbRay>
{
  using Base = KaDbEntity;
  using Impl = KaDbRayImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRay"), kaField<&Impl::m_basePoint, 10, KaDbDwgOp::kPoint3d>("base point"),
                 kaField<&Impl::m_direction, 11, KaDbDwgOp::kPoint3d>("unit direction"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbRay, 40, L"AcDbRay", L"RAY")
KA_ENTITY_DEFINE_FILING(KaDbRay)

KaDbRay::KaDbRay() : KaDbEntity(new KaDbRayImpl)
{
  kadbDescribedDefaults<KaDbRay>(*KaDbRayImpl::getImpl(this));
  // The table names no default for the direction, so the X axis is set after the table's defaults
  // have been applied.
  KaDbRayImpl::getImpl(this)->m_direction = KaGePoint3d(1.0, 0.0, 0.0);
}

KaGePoint3d KaDbRay::basePoint() const
{
  assertReadEnabled();
  return KaDbRayImpl::getImpl(this)->m_basePoint;
}

void KaDbRay::setBasePoint(const KaGePoint3d& point)
{
  assertWriteEnabled();
  KaDbRayImpl::getImpl(this)->m_basePoint = point;
}

KaGeVector3d KaDbRay::unitDir() const
{
  assertReadEnabled();
  return KaDbRayImpl::getImpl(this)->m_direction.asVector();
}

KaResult KaDbRay::setUnitDir(const KaGeVector3d& direction)
{
  return KaDbRayImpl::getImpl(this)->setUnitDir(this, direction);
}

KaResult KaDbRay::subTransformBy(const KaGeMatrix3d& xform)
{
  return KaDbRayImpl::getImpl(this)->transformBy(this, xform);
}

KaResult KaDbRay::subGetGeomExtents(KaGeExtents3d&) const
{
  assertReadEnabled();
  // The extents argument is left unwritten, so callers must look at the result first.
  return eInvalidExtents;
}

KaSmartPtr<KaDbObject> KaDbRay::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                 bool& exchangeXData)
{
  if (version > KaDb::kDHL_R12)
    return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
  // The true asks for clipping one way only, forward from the base point.
  return KaDbRayImpl::getImpl(this)->r12Line(this, version, true, L"RAY");
}
