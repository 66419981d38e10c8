/*
 * Defines an endless line by a base point and a unit direction, both held in the record and filed
 * from one class description. Setting the direction and transforming are passed to the record,
 * which is handed this object as well. Having no ends, the line reports no extents, and a save to
 * R12 goes through the record's r12Line instead of the usual path.
 */
#include "KaDbXline.h"
#include "KaDbXlineImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

// DXF and DWG alike: base point, unit direction.
template <>
struct KaDbClassDescription<KaDbXline>
{
  using Base = KaDbEntity;
  using Impl = KaDbXlineImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbXline"), kaField<&Impl::m_basePoint, 10, KaDbDwgOp::kPoint3d>("base point"),
                 kaField<&Impl::m_direction, 11, KaDbDwgOp::kPoint3d>("unit direction"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbXline, 41, L"AcDbXline", L"XLINE")
KA_ENTITY_DEFINE_FILING(KaDbXline)

KaDbXline::KaDbXline() : KaDbEntity(new KaDbXlineImpl)
{
  kadbDescribedDefaults<KaDbXline>(*KaDbXlineImpl::getImpl(this));
  // Set after the defaults, so a new line runs along the X axis rather than starting without a
  // usable direction.
  KaDbXlineImpl::getImpl(this)->m_direction = KaGePoint3d(1.0, 0.0, 0.0);
}

KaGePoint3d KaDbXline::basePoint() const
{
  assertReadEnabled();
  return KaDbXlineImpl::getImpl(this)->m_basePoint;
}

void KaDbXline::setBasePoint(const KaGePoint3d& point)
{
  assertWriteEnabled();
  KaDbXlineImpl::getImpl(this)->m_basePoint = point;
}

KaGeVector3d KaDbXline::unitDir() const
{
  assertReadEnabled();
  // The record keeps the direction as a point, the type its filing step uses, so it is converted
  // here.
  return KaDbXlineImpl::getImpl(this)->m_direction.asVector();
}

KaResult KaDbXline::setUnitDir(const KaGeVector3d& direction)
{
  return KaDbXlineImpl::getImpl(this)->setUnitDir(this, direction);
}

KaResult KaDbXline::subTransformBy(const KaGeMatrix3d& xform)
{
  return KaDbXlineImpl::getImpl(this)->transformBy(this, xform);
}

KaResult KaDbXline::subGetGeomExtents(KaGeExtents3d&) const
{
  assertReadEnabled();
  // The caller's box is left untouched, so the result must be checked before using it.
  return eInvalidExtents;
}

KaSmartPtr<KaDbObject> KaDbXline::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                 bool& exchangeXData)
{
  // Versions after R12 take the base class's path; R12 and older fall through, leaving
  // replacementId and exchangeXData as the caller passed them.
  if (version > KaDb::kDHL_R12)
    return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
  return KaDbXlineImpl::getImpl(this)->r12Line(this, version, false, L"XLINE");
}
