#ifndef KA_DB_ARC_H
#define KA_DB_ARC_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A circular arc in the plane of its normal, with a thickness along the normal. The centre is kept as
// files keep it, in the plane's coordinates; center() answers the world point.
class KaDbArc : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbArc);

  KaDbArc();

  KaGePoint3d center() const;
  void setCenter(const KaGePoint3d& center);
  double radius() const;
  // Refused (invalid input) unless positive and finite.
  KaResult setRadius(double radius);
  double thickness() const;
  void setThickness(double thickness);
  KaGeVector3d normal() const;
  // The world centre stays where it is.
  KaResult setNormal(const KaGeVector3d& normal);
  // Angles in radians from the plane's x axis, counter-clockwise about the normal.
  double startAngle() const;
  void setStartAngle(double angle);
  double endAngle() const;
  void setEndAngle(double angle);

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Edge 1 the arc (drawn under marker 1); vertices 1 and 2 its start and end points.
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbArcPtr = KaSmartPtr<KaDbArc>;

#endif
