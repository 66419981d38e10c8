#ifndef KA_DB_3D_POLYLINE_H
#define KA_DB_3D_POLYLINE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaDbObjectIterator.h"

class KaDb3dPolylineVertex;

// A 3D polyline (POLYLINE, flags 8): straight segments through world points, its vertices
// (KaDb3dPolylineVertex) entities it owns, closed by a SEQEND. A spline-fit one (flag 4, curve type 5
// or 6) keeps its control points and fit vertices as read.
class KaDb3dPolyline : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDb3dPolyline);

  enum PolyType
  {
    k3dSimplePoly = 0,
    k3dQuadSplinePoly = 1,
    k3dCubicSplinePoly = 2,
  };

  KaDb3dPolyline();

  PolyType polyType() const;
  KaResult setPolyType(PolyType type);
  bool isClosed() const;
  void setClosed(bool closed);

  // The vertex's id (null while the polyline is in no database); the first makes the SEQEND.
  KaDbObjectId appendVertex(KaDb3dPolylineVertex* pVertex);
  KaDbObjectIteratorPtr vertexIterator() const;
  unsigned numVerts() const;
  KaDbObjectId seqEndId() const;

  // Moves the vertices too (opened for write).
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  // Versions before the kind came have no form for it: null (left out, with its vertices).
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // The simpler entities it is made of.
  KaResult subExplode(KaDbEntityPtrArray& pieces) const override;
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDb3dPolylinePtr = KaSmartPtr<KaDb3dPolyline>;

#endif
