#ifndef KA_DB_3D_POLYLINE_VERTEX_IMPL_H
#define KA_DB_3D_POLYLINE_VERTEX_IMPL_H

#include "KaDbVertexLikeImpl.h"

class KaDb3dPolylineVertex;

// The record of the vertex, filed as KaDbClassDescription<KaDb3dPolylineVertex> says (KaDb3dPolylineVertex.cpp).
class KaDb3dPolylineVertexImpl : public KaDbVertexLikeImpl
{
public:
  static KaDb3dPolylineVertexImpl* getImpl(const KaDb3dPolylineVertex* pObject);

  void audit(KaDbAuditInfo* pAudit) override { auditVertex(pAudit, 32, 224); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
