#ifndef KA_DB_2D_VERTEX_IMPL_H
#define KA_DB_2D_VERTEX_IMPL_H

#include "KaDbVertexLikeImpl.h"

class KaDb2dVertex;

// The record of a 2D polyline's vertex, filed as KaDbClassDescription<KaDb2dVertex> says (KaDb2dVertex.cpp).
class KaDb2dVertexImpl : public KaDbVertexLikeImpl
{
public:
  static KaDb2dVertexImpl* getImpl(const KaDb2dVertex* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
