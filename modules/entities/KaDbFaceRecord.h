#ifndef KA_DB_FACE_RECORD_H
#define KA_DB_FACE_RECORD_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"

// A face of a polyface mesh (VERTEX, flags 128): up to four numbers of the mesh's vertices (from 1;
// 0 for a corner not used; negative when the edge that starts at it is invisible). Its owner is its mesh.
class KaDbFaceRecord : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbFaceRecord);

  KaDbFaceRecord();
  KaDbFaceRecord(KaInt16 v1, KaInt16 v2, KaInt16 v3, KaInt16 v4 = 0);

  // Index 0 to 3 (invalid index beyond): the vertex number without its sign.
  KaResult getVertexAt(KaUInt16 index, KaInt16& vertex) const;
  KaResult setVertexAt(KaUInt16 index, KaInt16 vertex);
  KaResult isEdgeVisibleAt(KaUInt16 index, bool& visible) const;
  KaResult makeEdgeVisibleAt(KaUInt16 index);
  KaResult makeEdgeInvisibleAt(KaUInt16 index);

  // A face has no place of its own: its vertices move with the mesh.
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;
};

using KaDbFaceRecordPtr = KaSmartPtr<KaDbFaceRecord>;

#endif
