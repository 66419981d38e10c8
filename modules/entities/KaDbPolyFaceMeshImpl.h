#ifndef KA_DB_POLY_FACE_MESH_IMPL_H
#define KA_DB_POLY_FACE_MESH_IMPL_H

#include "KaDbComplexPolylineImpl.h"

class KaDbPolyFaceMesh;

// The record of a polyface mesh, filed as KaDbClassDescription<KaDbPolyFaceMesh> says (KaDbPolyFaceMesh.cpp).
class KaDbPolyFaceMeshImpl : public KaDbComplexPolylineImpl
{
public:
  static KaDbPolyFaceMeshImpl* getImpl(const KaDbPolyFaceMesh* pObject);

  bool isValidSubentityClass(const KaRxClass* pClass) const override;
  // Besides the polyline's fields: the counts against the list.
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  void countList(KaInt16& vertices, KaInt16& faces) const;
};

#endif
