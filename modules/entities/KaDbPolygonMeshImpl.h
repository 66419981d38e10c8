#ifndef KA_DB_POLYGON_MESH_IMPL_H
#define KA_DB_POLYGON_MESH_IMPL_H

#include "KaDbComplexPolylineImpl.h"

class KaDbPolygonMesh;

// The record of a polygon mesh, filed as KaDbClassDescription<KaDbPolygonMesh> says (KaDbPolygonMesh.cpp).
class KaDbPolygonMeshImpl : public KaDbComplexPolylineImpl
{
public:
  static KaDbPolygonMeshImpl* getImpl(const KaDbPolygonMesh* pObject);

  bool isValidSubentityClass(const KaRxClass* pClass) const override;
  // Besides the polyline's fields: M times N against the vertices of the list.
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
