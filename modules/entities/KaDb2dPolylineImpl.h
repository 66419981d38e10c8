#ifndef KA_DB_2D_POLYLINE_IMPL_H
#define KA_DB_2D_POLYLINE_IMPL_H

#include "KaDbComplexPolylineImpl.h"

class KaDb2dPolyline;

// The record of a 2D polyline, filed as KaDbClassDescription<KaDb2dPolyline> says (KaDb2dPolyline.cpp).
class KaDb2dPolylineImpl : public KaDbComplexPolylineImpl
{
public:
  static KaDb2dPolylineImpl* getImpl(const KaDb2dPolyline* pObject);

  bool isValidSubentityClass(const KaRxClass* pClass) const override;
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
