#ifndef KA_DB_WIPEOUT_VARIABLES_IMPL_H
#define KA_DB_WIPEOUT_VARIABLES_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbWipeoutVariables;

// The record of the wipeout settings, filed as KaDbClassDescription<KaDbWipeoutVariables> says.
class KaDbWipeoutVariablesImpl : public KaDbObjectImpl
{
public:
  static KaDbWipeoutVariablesImpl* getImpl(const KaDbWipeoutVariables* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt16 m_frame = 1;
};

#endif
