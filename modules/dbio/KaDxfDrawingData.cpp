#include "KaDxfDrawingData.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"

KaDxfDrawingData* KaDxfDrawingData::of(const KaDbDatabase* pDb)
{
  if (!pDb)
    return nullptr;
  return dynamic_cast<KaDxfDrawingData*>(KaDbDatabaseFiling(pDb).fileModuleData());
}

KaDxfDrawingData* KaDxfDrawingData::attachNew(KaDbDatabase* pDb)
{
  const KaDbDatabaseFiling filing(pDb);
  auto* pData = new KaDxfDrawingData;
  filing.setFileModuleData(KaRxObjectPtr(pData, kKaRxObjAttach));
  return pData;
}
