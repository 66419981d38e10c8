#ifndef KA_DB_POLYLINE_H
#define KA_DB_POLYLINE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A light polyline (LWPOLYLINE): vertices in the plane of its normal at an elevation, each with a
// bulge (tangent of a quarter of the arc's angle to the next vertex) and start and end widths, a
// closed flag, linetype generation across vertices, a thickness. R12 and before cannot hold it: saved
// to them it is written as a POLYLINE with a VERTEX per vertex and a SEQEND, which hold the same.
class KaDbPolyline : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbPolyline);

  KaDbPolyline();

  unsigned numVerts() const;
  // index up to numVerts (numVerts appends); invalid index beyond. Widths below 0 take the constant width.
  KaResult addVertexAt(unsigned index, const KaGePoint2d& point, double bulge = 0.0, double startWidth = -1.0,
                       double endWidth = -1.0, KaInt32 vertexId = 0);
  KaResult removeVertexAt(unsigned index);
  // The point in the plane's coordinates; the world point.
  KaResult getPointAt(unsigned index, KaGePoint2d& point) const;
  KaResult getPointAt(unsigned index, KaGePoint3d& point) const;
  KaResult setPointAt(unsigned index, const KaGePoint2d& point);
  KaResult getBulgeAt(unsigned index, double& bulge) const;
  KaResult setBulgeAt(unsigned index, double bulge);
  KaResult getWidthsAt(unsigned index, double& startWidth, double& endWidth) const;
  // Invalid input for a negative width.
  KaResult setWidthsAt(unsigned index, double startWidth, double endWidth);
  KaResult getVertexIdentifierAt(unsigned index, KaInt32& id) const;
  KaResult setVertexIdentifierAt(unsigned index, KaInt32 id);
  // eNotApplicable when the vertices' widths differ.
  KaResult getConstantWidth(double& width) const;
  // Every vertex takes the width at both ends; invalid input below 0.
  KaResult setConstantWidth(double width);

  bool isClosed() const;
  void setClosed(bool closed);
  bool hasPlinegen() const;
  void setPlinegen(bool on);
  double elevation() const;
  void setElevation(double elevation);
  double thickness() const;
  void setThickness(double thickness);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  bool hasBulges() const;
  bool hasWidth() const;

  bool isPlanar() const override { return true; }
  // A matrix that does not scale uniformly is invalid input when the polyline has arcs or widths.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Edge k the k-th segment (drawn alone under marker k); vertex k the k-th vertex.
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
  // The simpler entities it is made of.
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbPolylinePtr = KaSmartPtr<KaDbPolyline>;

#endif
