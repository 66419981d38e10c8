/*
 * Record type of the polyface mesh vertex: KaDbVertexLikeImpl with its own audit flags and DXF
 * reading.
 */
#ifndef KA_DB_POLY_FACE_MESH_VERTEX_IMPL_H
#define KA_DB_POLY_FACE_MESH_VERTEX_IMPL_H

#include "KaDbVertexLikeImpl.h"

class KaDbPolyFaceMeshVertex;

// The record of the vertex, filed as KaDbClassDescription<KaDbPolyFaceMeshVertex> says (KaDbPolyFaceMeshVertex.cpp).
class KaDbPolyFaceMeshVertexImpl : public KaDbVertexLikeImpl
{
public:
  static KaDbPolyFaceMeshVertexImpl* getImpl(const KaDbPolyFaceMeshVertex* pObject);

  // 224 covers bits 32, 64 and 128; 192 is 128 + 64.
  void audit(KaDbAuditInfo* pAudit) override { auditVertex(pAudit, 192, 224); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
