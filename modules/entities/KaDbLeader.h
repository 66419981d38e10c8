#ifndef KA_DB_LEADER_H
#define KA_DB_LEADER_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

// A leader: a path of world vertices (straight or a spline through them) with an arrowhead at its first
// vertex, drawn by its dimension style, usually pointing from its annotation (an MTEXT, a TOLERANCE or a
// block reference, referenced by id) to what it annotates. R12 has no leader: a save to R12 writes a
// 3D POLYLINE through its vertices (its arrowhead and annotation link left out, named).
class KaDbLeader : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbLeader);

  enum AnnoType : int
  {
    kMText = 0,
    kFcf = 1,
    kBlockRef = 2,
    kNoAnnotation = 3
  };

  KaDbLeader();

  int numVertices() const;
  KaGePoint3d vertexAt(int index) const;
  KaResult setVertexAt(int index, const KaGePoint3d& point);
  bool appendVertex(const KaGePoint3d& point);
  void removeLastVertex();
  KaGePoint3d firstVertex() const;
  KaGePoint3d lastVertex() const;

  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  bool hasArrowHead() const;
  void enableArrowHead();
  void disableArrowHead();
  bool isSplined() const;
  void setToSplineLeader();
  void setToStraightLeader();
  bool hasHookLine() const;
  // The hook line runs along the horizontal direction (true) or against it.
  bool isHookLineOnXDir() const;

  AnnoType annoType() const;
  KaDbObjectId annotationObjId() const;
  // Links the annotation (an MTEXT, a TOLERANCE or a block reference) and sets the type from its class.
  KaResult attachAnnotation(const KaDbObjectId& annoId);
  void detachAnnotation();
  double annoHeight() const;
  double annoWidth() const;
  KaGeVector3d horizontalDirection() const;
  KaGeVector3d annotationOffset() const;
  KaGeVector3d blockOffset() const;

  KaDbObjectId dimensionStyle() const;
  void setDimensionStyle(const KaDbObjectId& styleId);
  KaString dimensionStyleName() const;

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

  static void rxInitR12Form();
  static void rxUninitR12Form();

protected:
  // The line through its vertices (the arrowhead and the spline fit are not drawn).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbLeaderPtr = KaSmartPtr<KaDbLeader>;

#endif
