#include "KaDbRay.h"
#include "KaDbRayImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbLine.h"

// DXF and DWG alike: base point, unit direction.
template <>
struct KaDbClassDescription<KaDbRay>
{
  using Base = KaDbEntity;
  using Impl = KaDbRayImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRay"), kaField<&Impl::m_basePoint, 10, KaDbDwgOp::kPoint3d>("base point"),
                 kaField<&Impl::m_direction, 11, KaDbDwgOp::kPoint3d>("unit direction"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbRay, 40, L"AcDbRay", L"RAY")
KA_ENTITY_DEFINE_FILING(KaDbRay)

void KaDbRayImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, L"RAY", L"base point", m_basePoint, KaGePoint3d::kOrigin);
  const KaGeVector3d direction = m_direction.asVector();
  if (kaEntityFinite(direction) && !direction.isZeroLength() && std::fabs(direction.length() - 1.0) <= 1e-9)
    return;
  const bool usable = kaEntityFinite(direction) && !direction.isZeroLength();
  const KaGeVector3d fixed = usable ? direction.normal() : KaGeVector3d(1.0, 0.0, 0.0);
  kaEntityAuditFinding(pAudit, m_id, L"RAY", L"unit direction " + kaEntityText(direction),
                       KaString(usable ? L"not unit length" : L"not a direction"), L"set to " + kaEntityText(fixed));
  if (pAudit->fixErrors())
    m_direction = KaGePoint3d(fixed.x, fixed.y, fixed.z);
}

KaDbRay::KaDbRay() : KaDbEntity(new KaDbRayImpl)
{
  kadbDescribedDefaults<KaDbRay>(*KaDbRayImpl::getImpl(this));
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
  if (direction.isZeroLength() || !kaEntityFinite(direction))
    return eInvalidInput;
  assertWriteEnabled();
  const KaGeVector3d unit = direction.normal();
  KaDbRayImpl::getImpl(this)->m_direction = KaGePoint3d(unit.x, unit.y, unit.z);
  return eOk;
}

KaResult KaDbRay::transformBy(const KaGeMatrix3d& xform)
{
  KaGeVector3d direction = unitDir();
  direction.transformBy(xform);
  if (direction.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbRayImpl* p = KaDbRayImpl::getImpl(this);
  p->m_basePoint.transformBy(xform);
  direction.normalize();
  p->m_direction = KaGePoint3d(direction.x, direction.y, direction.z);
  return eOk;
}

KaResult KaDbRay::getGeomExtents(KaGeExtents3d&) const
{
  assertReadEnabled();
  return eInvalidExtents;
}

KaSmartPtr<KaDbObject> KaDbRay::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                 bool& exchangeXData)
{
  if (version > KaDb::kDHL_R12)
    return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
  KaDbDatabase* pDb = database();
  KaGePoint3d start, end;
  if (!pDb || !kaEntityClipToExtents(pDb, basePoint(), unitDir(), true, start, end))
    return KaSmartPtr<KaDbObject>(); // left out by the writer, named there
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setPropertiesFrom(this);
  pLine->setStartPoint(start);
  pLine->setEndPoint(end);
  kaEntityWarn(this, L"RAY", KaString(L"written as a LINE clipped to the drawing's extents, DXF ") +
                                 kaEntityDxfVersionName(version) + L" cannot hold it");
  return KaSmartPtr<KaDbObject>(pLine);
}
