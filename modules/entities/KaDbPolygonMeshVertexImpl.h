/*
 * Record type of the polygon mesh vertex: KaDbVertexLikeImpl with its own audit flags and DXF
 * reading.
 */
#ifndef KA_DB_POLYGON_MESH_VERTEX_IMPL_H
#define KA_DB_POLYGON_MESH_VERTEX_IMPL_H

#include "KaDbVertexLikeImpl.h"

class KaDbPolygonMeshVertex;

// The record of the vertex, filed as KaDbClassDescription<KaDbPolygonMeshVertex> says (KaDbPolygonMeshVertex.cpp).
class KaDbPolygonMeshVertexImpl : public KaDbVertexLikeImpl
{
public:
  static KaDbPolygonMeshVertexImpl* getImpl(const KaDbPolygonMeshVertex* pObject);

  // 64 is the expected kind among bits 32, 64 and 128 (224).
  void audit(KaDbAuditInfo* pAudit) override { auditVertex(pAudit, 64, 224); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
