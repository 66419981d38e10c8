#ifndef KA_DB_SECTION_H
#define KA_DB_SECTION_H

#include "KaCmColor.h"
#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbSectionImpl;

// A section plane (SECTIONOBJECT): the line of its vertices seen along its vertical direction, the
// heights above and below it, its back line, how its indicator shows, and its settings object
// (SECTIONSETTINGS, owned). DXF and the copy filers hold it; its DWG file form waits: a DWG file's section
// stays carried, and a DWG save leaves out those of other sources, named.
class KaDbSection : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbSection);
  using ImplType = KaDbSectionImpl;

  KaDbSection();

  KaString name() const;
  void setName(const KaString& name);
  KaInt32 state() const;
  void setState(KaInt32 state);
  KaInt32 flags() const;
  void setFlags(KaInt32 flags);
  KaGeVector3d verticalDirection() const;
  // Refused (invalid input) when zero or not finite; kept as a unit vector.
  KaResult setVerticalDirection(const KaGeVector3d& direction);
  double topHeight() const;
  double bottomHeight() const;
  // Refused (invalid input) when negative or not finite.
  KaResult setHeights(double top, double bottom);
  KaInt16 indicatorTransparency() const;
  // 0..100, else refused (invalid input).
  KaResult setIndicatorTransparency(KaInt16 percent);
  KaCmColor indicatorFillColor() const;
  void setIndicatorFillColor(const KaCmColor& color);
  std::vector<KaGePoint3d> vertices() const;
  // Two points or more, finite, else refused (invalid input).
  KaResult setVertices(const std::vector<KaGePoint3d>& points);
  std::vector<KaGePoint3d> backLineVertices() const;
  // Finite points (none allowed), else refused (invalid input).
  KaResult setBackLineVertices(const std::vector<KaGePoint3d>& points);
  KaDbObjectId settingsId() const;
  void setSettingsId(const KaDbObjectId& id);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // Its vertices and back line, with the heights along its vertical direction; eInvalidExtents without
  // vertices.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // The section line through its vertices (its indicator, heights and back line are not drawn).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbSectionPtr = KaSmartPtr<KaDbSection>;

#endif
