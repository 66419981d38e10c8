#ifndef KA_DB_FIELD_ID_SET_IMPL_H
#define KA_DB_FIELD_ID_SET_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

class KaDbFieldIdSet;

// The record of the field list, filed as KaDbClassDescription<KaDbFieldIdSet> says.
class KaDbFieldIdSetImpl : public KaDbObjectImpl
{
public:
  static KaDbFieldIdSetImpl* getImpl(const KaDbFieldIdSet* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  std::vector<KaDbObjectId> m_ids;
  // The flag DWG files give after the count, kept as read.
  bool m_flag = false;
};

#endif
