#ifndef KA_DB_3D_POLYLINE_IMPL_H
#define KA_DB_3D_POLYLINE_IMPL_H

#include "KaDbComplexPolylineImpl.h"

class KaDb3dPolyline;

// The record of a 3D polyline, filed as KaDbClassDescription<KaDb3dPolyline> says (KaDb3dPolyline.cpp).
class KaDb3dPolylineImpl : public KaDbComplexPolylineImpl
{
public:
  static KaDb3dPolylineImpl* getImpl(const KaDb3dPolyline* pObject);

  bool isValidSubentityClass(const KaRxClass* pClass) const override;
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
