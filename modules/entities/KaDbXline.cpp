#include "KaDbXline.h"
#include "KaDbXlineImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbLine.h"

// DXF and DWG alike: base point, unit direction.
template <>
struct KaDbClassDescription<KaDbXline>
{
  using Base = KaDbEntity;
  using Impl = KaDbXlineImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbXline"), kaField<&Impl::m_basePoint, 10, KaDbDwgOp::kPoint3d>("base point"),
                 kaField<&Impl::m_direction, 11, KaDbDwgOp::kPoint3d>("unit direction"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbXline, 41, L"AcDbXline", L"XLINE")
KA_ENTITY_DEFINE_FILING(KaDbXline)

void KaDbXlineImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, L"XLINE", L"base point", m_basePoint, KaGePoint3d::kOrigin);
  const KaGeVector3d direction = m_direction.asVector();
  if (kaEntityFinite(direction) && !direction.isZeroLength() && std::fabs(direction.length() - 1.0) <= 1e-9)
    return;
  const bool usable = kaEntityFinite(direction) && !direction.isZeroLength();
  const KaGeVector3d fixed = usable ? direction.normal() : KaGeVector3d(1.0, 0.0, 0.0);
  kaEntityAuditFinding(pAudit, m_id, L"XLINE", L"unit direction " + kaEntityText(direction),
                       KaString(usable ? L"not unit length" : L"not a direction"), L"set to " + kaEntityText(fixed));
  if (pAudit->fixErrors())
    m_direction = KaGePoint3d(fixed.x, fixed.y, fixed.z);
}

KaDbXline::KaDbXline() : KaDbEntity(new KaDbXlineImpl)
{
  kadbDescribedDefaults<KaDbXline>(*KaDbXlineImpl::getImpl(this));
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
  return KaDbXlineImpl::getImpl(this)->m_direction.asVector();
}

KaResult KaDbXline::setUnitDir(const KaGeVector3d& direction)
{
  if (direction.isZeroLength() || !kaEntityFinite(direction))
    return eInvalidInput;
  assertWriteEnabled();
  const KaGeVector3d unit = direction.normal();
  KaDbXlineImpl::getImpl(this)->m_direction = KaGePoint3d(unit.x, unit.y, unit.z);
  return eOk;
}

KaResult KaDbXline::transformBy(const KaGeMatrix3d& xform)
{
  KaGeVector3d direction = unitDir();
  direction.transformBy(xform);
  if (direction.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbXlineImpl* p = KaDbXlineImpl::getImpl(this);
  p->m_basePoint.transformBy(xform);
  direction.normalize();
  p->m_direction = KaGePoint3d(direction.x, direction.y, direction.z);
  return eOk;
}

KaResult KaDbXline::getGeomExtents(KaGeExtents3d&) const
{
  assertReadEnabled();
  return eInvalidExtents;
}

KaSmartPtr<KaDbObject> KaDbXline::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                 bool& exchangeXData)
{
  if (version > KaDb::kDHL_R12)
    return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
  KaDbDatabase* pDb = database();
  KaGePoint3d start, end;
  if (!pDb || !kaEntityClipToExtents(pDb, basePoint(), unitDir(), false, start, end))
    return KaSmartPtr<KaDbObject>(); // left out by the writer, named there
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setPropertiesFrom(this);
  pLine->setStartPoint(start);
  pLine->setEndPoint(end);
  kaEntityWarn(this, L"XLINE", KaString(L"written as a LINE clipped to the drawing's extents, DXF ") +
                                 kaEntityDxfVersionName(version) + L" cannot hold it");
  return KaSmartPtr<KaDbObject>(pLine);
}
