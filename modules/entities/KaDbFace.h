#ifndef KA_DB_FACE_H
#define KA_DB_FACE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"

// A three- or four-sided face of world corners (a triangle repeats its third), each edge visible
// or not.
class KaDbFace : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbFace);

  KaDbFace();

  // Index 0 to 3; invalid index beyond.
  KaResult getVertexAt(KaUInt16 index, KaGePoint3d& point) const;
  KaResult setVertexAt(KaUInt16 index, const KaGePoint3d& point);
  // Edge i runs from corner i to the next; invalid index beyond 3.
  KaResult isEdgeVisibleAt(KaUInt16 index, bool& visible) const;
  KaResult makeEdgeVisibleAt(KaUInt16 index);
  KaResult makeEdgeInvisibleAt(KaUInt16 index);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Each visible edge k (from 1, from corner k to the next) alone under graphics marker k.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  // Edges 1 to 4 (the edges drawn), vertices 1 to 4 the corners.
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                                       const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pEntAndInsertStack) const override;
  KaResult subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const override;
  KaSmartPtr<KaDbEntity> subSubentPtr(const KaDbFullSubentPath& path) const override;
  KaResult subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const override;
};

using KaDbFacePtr = KaSmartPtr<KaDbFace>;

#endif
