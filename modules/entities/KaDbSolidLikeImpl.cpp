/*
 * Does the geometry, DWG corner filing and auditing for the four-cornered record that SOLID and
 * TRACE share. Corners are stored in the coordinates of the plane of m_normal, so getPointAt turns
 * them to world points and setPointAt turns them back. Extents, drawing and setNormal go through
 * these two, while transformBy works on the stored corners directly. A stored corner means nothing
 * without the normal it was stored under, so both must change together.
 */
#include "KaDbSolidLikeImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaGiWorldDraw.h"

#include <vector>

KaResult KaDbSolidLikeImpl::dwgInCorners(KaDbDwgFiler* pFiler)
{
  const double elevation = pFiler->rdDouble();
  for (int i = 0; i < 4; ++i)
  {
    // corners() treats the four members as one array, which the header's static_assert on their
    // spacing guards.
    KaGePoint3d& corner = corners()[i];
    corner.x = kaEntityRdRawDouble(pFiler);
    corner.y = kaEntityRdRawDouble(pFiler);
    corner.z = elevation;
  }
  return eOk;
}

void KaDbSolidLikeImpl::dwgOutCorners(KaDbDwgFiler* pFiler)
{
  // One elevation holds for all four corners: the first one's.
  pFiler->wrDouble(m_p0.z);
  for (int i = 0; i < 4; ++i)
  {
    kaEntityWrRawDouble(pFiler, corners()[i].x);
    kaEntityWrRawDouble(pFiler, corners()[i].y);
  }
}

bool KaDbSolidLikeImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  return kaEntityReadNormalGroup(this, pFiler, groupCode);
}

void KaDbSolidLikeImpl::auditCorners(KaDbAuditInfo* pAudit, const wchar_t* dxfName)
{
  KaDbEntityImpl::audit(pAudit);
  static const wchar_t* const kNames[] = {L"first corner", L"second corner", L"third corner", L"fourth corner"};
  // Points are checked before elevations. Each gets the previous corner along as its last
  // argument, or the origin when that one is missing or not finite.
  for (int i = 0; i < 4; ++i)
    kaEntityAuditPoint(pAudit, m_id, dxfName, kNames[i], corners()[i],
                       i > 0 && kaEntityFinite(corners()[i - 1]) ? corners()[i - 1] : KaGePoint3d::kOrigin);
  // The corners share one elevation (DWG keeps one).
  for (int i = 1; i < 4; ++i)
    if (kaEntityFinite(m_p0.z) && kaEntityFinite(corners()[i].z) && corners()[i].z != m_p0.z)
    {
      // With z values 0, 0, 2.5, 0 only the third corner is reported, against the first corner's
      // 0.
      kaEntityAuditFinding(pAudit, m_id, dxfName, KaString(kNames[i]) + L" elevation " + kaEntityText(corners()[i].z),
                           L"not the first corner's " + kaEntityText(m_p0.z), L"set to " + kaEntityText(m_p0.z));
      if (pAudit->fixErrors())
        corners()[i].z = m_p0.z;
    }
  kaEntityAuditPlanar(this, pAudit, dxfName);
}

KaResult KaDbSolidLikeImpl::getPointAt(const KaDbEntity* pEntity, KaUInt16 index, KaGePoint3d& point)
{
  pEntity->assertReadEnabled();
  if (index > 3)
    return eInvalidIndex;
  point = corners()[index];
  point.transformBy(kaEntityOcsToWorld(m_normal));
  return eOk;
}

KaResult KaDbSolidLikeImpl::setPointAt(KaDbEntity* pEntity, KaUInt16 index, const KaGePoint3d& point)
{
  if (index > 3)
    return eInvalidIndex;
  pEntity->assertWriteEnabled();
  KaGePoint3d plane = point;
  // The transpose undoes the rotation because the plane's axes are orthonormal; the resulting z is
  // the corner's elevation above the origin along the normal.
  corners()[index] = plane.transformBy(kaEntityOcsToWorld(m_normal).transpose());
  return eOk;
}

KaResult KaDbSolidLikeImpl::setNormal(KaDbEntity* pEntity, const KaGeVector3d& normal)
{
  if (normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  KaGePoint3d world[4];
  // World positions must be taken while the old normal still holds; after m_normal changes, the
  // same stored corners would mean other points.
  for (KaUInt16 i = 0; i < 4; ++i)
    getPointAt(pEntity, i, world[i]);
  pEntity->assertWriteEnabled();
  m_normal = normal.normal();
  for (KaUInt16 i = 0; i < 4; ++i)
    setPointAt(pEntity, i, world[i]);
  return eOk;
}

KaResult KaDbSolidLikeImpl::transformBy(KaDbEntity* pEntity, const KaGeMatrix3d& xform)
{
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(m_normal);
  // The plane's normal after the matrix: the cross product of its moved axes.
  KaGeVector3d x(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  KaGeVector3d y(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  KaGeVector3d up = m_normal;
  x.transformBy(xform);
  y.transformBy(xform);
  up.transformBy(xform);
  KaGeVector3d normal = x.crossProduct(y);
  // A matrix that flattens the plane's axes leaves no normal to divide by, so nothing has been
  // changed yet when this returns.
  if (normal.isZeroLength() || xform.isSingular())
    return eInvalidInput;
  normal.normalize();
  pEntity->assertWriteEnabled();
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(normal).transpose();
  for (int i = 0; i < 4; ++i)
    corners()[i].transformBy(toWorld).transformBy(xform).transformBy(toPlane);
  // Only the part of the moved normal along the new one counts. Thickness 3 scaled by 2 becomes 6;
  // mirrored in z, the axes and so the normal stay, up becomes (0, 0, -1) and the thickness -3.
  m_thickness *= up.dotProduct(normal);
  m_normal = normal;
  return eOk;
}

KaResult KaDbSolidLikeImpl::getGeomExtents(const KaDbEntity* pEntity, KaGeExtents3d& extents)
{
  pEntity->assertReadEnabled();
  KaGeExtents3d box;
  const KaGeVector3d up = m_normal * m_thickness;
  for (KaUInt16 i = 0; i < 4; ++i)
  {
    KaGePoint3d corner;
    getPointAt(pEntity, i, corner);
    box.addPoint(corner).addPoint(corner + up);
  }
  extents = box;
  return eOk;
}

bool KaDbSolidLikeImpl::worldDraw(const KaDbEntity* pEntity, KaGiWorldDraw* pWd)
{
  // The files' corner order crosses the outline; a corner that repeats the one before (a triangle's) goes.
  std::vector<KaGePoint3d> outline;
  // For a triangle with corner 3 equal to corner 2, the walk meets 0, 1, 3 and drops 2, leaving
  // three points.
  for (KaUInt16 i : {0, 1, 3, 2})
  {
    KaGePoint3d point;
    if (getPointAt(pEntity, i, point) == eOk && (outline.empty() || !point.isEqualTo(outline.back())))
      outline.push_back(point);
  }
  if (outline.size() > 1 && outline.back().isEqualTo(outline.front()))
    outline.pop_back();
  // A solid collapsed to a line or a point has no area to fill, so what is left of it goes out as
  // a polyline.
  if (outline.size() >= 3)
    pWd->geometry().polygon(int(outline.size()), outline.data());
  else if (!outline.empty())
    pWd->geometry().polyline(int(outline.size()), outline.data(), nullptr);
  return true;
}
