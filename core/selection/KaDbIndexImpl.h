#ifndef KA_DB_INDEX_IMPL_H
#define KA_DB_INDEX_IMPL_H

#include "KaDbDate.h"
#include "KaDbFilterImpl.h"

class KaDbIndex;

// The record of every index: the time of the last rebuild, local time, zero until stamped.
class KA_EXPORT KaDbIndexImpl : public KaDbObjectImpl
{
public:
  static KaDbIndexImpl* getImpl(const KaDbIndex* pIndex);
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override
  {
    return KaDbFilterImpl::decomposeR14Object(pObject, saveType, version) &&
           KaDbObjectImpl::decomposeObject(pObject, saveType, version);
  }

  KaDbDate m_lastUpdated;
};

#endif
