/*
 * Does the work shared by entities made of a base point and a unit direction: audit, direction
 * changes, transforms and the R12 replacement line. Each path that changes the direction stores it
 * at unit length, and bad input is refused before anything is written.
 */
#include "KaDbRayLikeImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbLine.h"

void KaDbRayLikeImpl::auditLine(KaDbAuditInfo* pAudit, const wchar_t* dxfName)
{
  KaDbEntityImpl::audit(pAudit);
  kaEntityAuditPoint(pAudit, m_id, dxfName, L"base point", m_basePoint, KaGePoint3d::kOrigin);
  const KaGeVector3d direction = m_direction.asVector();
  // Rounding is tolerated: a length of 1.0000000005 passes, 1.001 is reported.
  if (kaEntityFinite(direction) && !direction.isZeroLength() && std::fabs(direction.length() - 1.0) <= 1e-9)
    return;
  const bool usable = kaEntityFinite(direction) && !direction.isZeroLength();
  // A usable direction keeps its way, so (0,0,2) becomes (0,0,1); a zero or non-finite one becomes
  // the X axis.
  const KaGeVector3d fixed = usable ? direction.normal() : KaGeVector3d(1.0, 0.0, 0.0);
  kaEntityAuditFinding(pAudit, m_id, dxfName, L"unit direction " + kaEntityText(direction),
                       KaString(usable ? L"not unit length" : L"not a direction"), L"set to " + kaEntityText(fixed));
  if (pAudit->fixErrors())
    m_direction = KaGePoint3d(fixed.x, fixed.y, fixed.z);
}

KaResult KaDbRayLikeImpl::setUnitDir(KaDbEntity* pEntity, const KaGeVector3d& direction)
{
  if (direction.isZeroLength() || !kaEntityFinite(direction))
    return eInvalidInput;
  pEntity->assertWriteEnabled();
  const KaGeVector3d unit = direction.normal();
  m_direction = KaGePoint3d(unit.x, unit.y, unit.z);
  return eOk;
}

KaResult KaDbRayLikeImpl::transformBy(KaDbEntity* pEntity, const KaGeMatrix3d& xform)
{
  pEntity->assertReadEnabled();
  KaGeVector3d direction = m_direction.asVector();
  direction.transformBy(xform);
  // Tested on a copy before any write: a matrix that flattens the direction to zero leaves both
  // base point and direction as they were.
  if (direction.isZeroLength())
    return eInvalidInput;
  pEntity->assertWriteEnabled();
  m_basePoint.transformBy(xform);
  // A scaling matrix changes the length, for example to 2 when scaling by 2, so unit length is
  // restored here.
  direction.normalize();
  m_direction = KaGePoint3d(direction.x, direction.y, direction.z);
  return eOk;
}

KaSmartPtr<KaDbObject> KaDbRayLikeImpl::r12Line(KaDbEntity* pEntity, KaDb::DwgVersion version, bool ray,
                                                const wchar_t* dxfName)
{
  pEntity->assertReadEnabled();
  KaDbDatabase* pDb = pEntity->database();
  KaGePoint3d start, end;
  if (!pDb || !kaEntityClipToExtents(pDb, m_basePoint, m_direction.asVector(), ray, start, end))
    return KaSmartPtr<KaDbObject>(); // left out by the writer, named there
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setPropertiesFrom(pEntity);
  pLine->setStartPoint(start);
  pLine->setEndPoint(end);
  // Logged only once the line exists; the null return above leaves the message to the writer.
  kaEntityWarn(pEntity, dxfName, KaString(L"written as a LINE clipped to the drawing's extents, DXF ") +
                                     kaEntityDxfVersionName(version) + L" cannot hold it");
  return KaSmartPtr<KaDbObject>(pLine);
}
