#ifndef KA_DB_LINE_H
#define KA_DB_LINE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A straight segment between two world points, with a thickness along its normal.
class KaDbLine : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbLine);

  KaDbLine();
  KaDbLine(const KaGePoint3d& start, const KaGePoint3d& end);

  KaGePoint3d startPoint() const;
  void setStartPoint(const KaGePoint3d& point);
  KaGePoint3d endPoint() const;
  void setEndPoint(const KaGePoint3d& point);
  double thickness() const;
  void setThickness(double thickness);
  KaGeVector3d normal() const;
  // A zero vector is refused (invalid input); others are made unit length.
  KaResult setNormal(const KaGeVector3d& normal);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Edge 1 the line (drawn under marker 1); vertices 1 and 2 its start and end points.
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbLinePtr = KaSmartPtr<KaDbLine>;

#endif
