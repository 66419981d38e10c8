#ifndef KA_DB_PURGE_PREVENTER_IMPL_H
#define KA_DB_PURGE_PREVENTER_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbPurgePreventer;

// The record of a dynamic block's purge preventer, filed as KaDbClassDescription<KaDbPurgePreventer> says.
class KaDbPurgePreventerImpl : public KaDbObjectImpl
{
public:
  static KaDbPurgePreventerImpl* getImpl(const KaDbPurgePreventer* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt16 m_classVersion = 1;
  KaDbObjectId m_block;
};

#endif
