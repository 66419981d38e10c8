#ifndef KA_DB_2D_POLYLINE_H
#define KA_DB_2D_POLYLINE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaDbObjectIterator.h"
#include "KaGeVector3d.h"

class KaDb2dVertex;

// A 2D polyline (POLYLINE without the 3D, mesh and polyface bits): its vertices (KaDb2dVertex, in the
// plane of its normal at its elevation) are entities it owns, closed by a SEQEND. It may be curve fit
// (flag 2) or spline fit (flag 4, curve type 5 or 6 in group 75): then vertices curve fitting added or
// spline-fit vertices follow their kind in their own flags, and are kept as read.
class KaDb2dPolyline : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDb2dPolyline);

  enum PolyType
  {
    k2dSimplePoly = 0,
    k2dFitCurvePoly = 1,
    k2dQuadSplinePoly = 2,
    k2dCubicSplinePoly = 3,
  };

  KaDb2dPolyline();

  PolyType polyType() const;
  KaResult setPolyType(PolyType type);
  bool isClosed() const;
  void setClosed(bool closed);
  bool isLinetypeGenerationOn() const;
  void setLinetypeGeneration(bool on);
  double defaultStartWidth() const;
  double defaultEndWidth() const;
  // Invalid input for a negative width.
  KaResult setDefaultStartWidth(double width);
  KaResult setDefaultEndWidth(double width);
  double elevation() const;
  void setElevation(double elevation);
  double thickness() const;
  void setThickness(double thickness);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);

  // The vertex's id (null while the polyline is in no database); the first makes the SEQEND.
  KaDbObjectId appendVertex(KaDb2dVertex* pVertex);
  KaDbObjectIteratorPtr vertexIterator() const;
  unsigned numVerts() const;
  KaDbObjectId seqEndId() const;

  bool isPlanar() const override { return true; }
  // Moves the vertices too (opened for write); a matrix that does not scale uniformly is invalid input
  // when a vertex has a bulge or widths.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // The simpler entities it is made of.
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;
  // Each segment alone under its graphics marker (segment k under marker k).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  // Edge k the k-th segment drawn; vertex k the k-th vertex drawn.
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
};

using KaDb2dPolylinePtr = KaSmartPtr<KaDb2dPolyline>;

#endif
