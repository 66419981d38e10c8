#ifndef KA_DB_ARC_IMPL_H
#define KA_DB_ARC_IMPL_H

#include "KaDbCircleImpl.h"

class KaDbArc;

// The record of an arc, filed as KaDbClassDescription<KaDbArc> says (KaDbArc.cpp).
class KaDbArcImpl : public KaDbCircleImpl
{
public:
  static KaDbArcImpl* getImpl(const KaDbArc* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  double m_startAngle = 0.0;
  double m_endAngle = 0.0;
};

#endif
