#include "KaDxfDrawingData.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"

KaDxfDrawingData* KaDxfDrawingData::of(const KaDbDatabase* pDb)
{
  if (!pDb)
    return nullptr;
  return dynamic_cast<KaDxfDrawingData*>(KaDbDatabaseImpl::getImpl(pDb)->m_pFileModuleData.get());
}

KaDxfDrawingData* KaDxfDrawingData::attachNew(KaDbDatabase* pDb)
{
  auto* pData = new KaDxfDrawingData;
  KaDbDatabaseImpl::getImpl(pDb)->m_pFileModuleData = KaRxObjectPtr(pData, kKaRxObjAttach);
  return pData;
}
