#ifndef KA_DB_XLINE_IMPL_H
#define KA_DB_XLINE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"

class KaDbXline;

// The record of an xline, filed as KaDbClassDescription<KaDbXline> says (KaDbXline.cpp).
class KaDbXlineImpl : public KaDbEntityImpl
{
public:
  static KaDbXlineImpl* getImpl(const KaDbXline* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler*, int) { return false; }

  KaGePoint3d m_basePoint;
  // The unit direction, kept as files keep it (a point's three numbers).
  KaGePoint3d m_direction{1.0, 0.0, 0.0};
  KaDbDxfReadState m_read;
};

#endif
