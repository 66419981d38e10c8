#ifndef KA_UCS_INFO_H
#define KA_UCS_INFO_H

#include "KaDb.h"
#include "KaDbObjectId.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbAuditInfo;
class KaDbObject;

// One user coordinate system as views, viewports, UCS records and layouts keep it: origin, axes,
// elevation, orthographic type and the records it was named after and derived from. A plain value: the
// owner checks its open mode, records undo and files it.
class KA_EXPORT KaUCSInfo
{
public:
  KaGePoint3d getUcsOrigin() const { return m_origin; }
  void setUcsOrigin(const KaGePoint3d& origin) { m_origin = origin; }
  KaGePoint3d& ucsOrigin() { return m_origin; }
  KaGeVector3d getUcsXAxisDir() const { return m_xAxis; }
  void setUcsXAxisDir(const KaGeVector3d& axis) { m_xAxis = axis; }
  KaGeVector3d& ucsXAxisDir() { return m_xAxis; }
  KaGeVector3d getUcsYAxisDir() const { return m_yAxis; }
  void setUcsYAxisDir(const KaGeVector3d& axis) { m_yAxis = axis; }
  KaGeVector3d& ucsYAxisDir() { return m_yAxis; }
  KaDb::OrthographicView getUcsOrthoViewType() const { return m_orthoView; }
  void setUcsOrthoViewType(KaDb::OrthographicView view) { m_orthoView = view; }
  double getUcsElevation() const { return m_elevation; }
  void setUcsElevation(double elevation) { m_elevation = elevation; }
  KaDbObjectId getBaseUcsId() const { return m_baseUcsId; }
  void setBaseUcsId(const KaDbObjectId& id) { m_baseUcsId = id; }
  KaDbHardPointerId& baseUcsId() { return m_baseUcsId; }
  KaDbObjectId getNamedUcsId() const { return m_namedUcsId; }
  void setNamedUcsId(const KaDbObjectId& id) { m_namedUcsId = id; }
  KaDbHardPointerId& namedUcsId() { return m_namedUcsId; }

  // Unit axes perpendicular to each other: true when they were. Faults are repaired when there is no
  // audit, or the audit fixes; each is reported against pObject (through the audit, else as a warning).
  bool auditAxes(KaDbAuditInfo* pAudit, const KaDbObject* pObject);

  KaGePoint3d m_origin;
  KaGeVector3d m_xAxis = KaGeVector3d::kXAxis;
  KaGeVector3d m_yAxis = KaGeVector3d::kYAxis;
  KaDb::OrthographicView m_orthoView = KaDb::kNonOrthoView;
  double m_elevation = 0.0;
  KaDbHardPointerId m_baseUcsId;
  KaDbHardPointerId m_namedUcsId;
};

#endif
