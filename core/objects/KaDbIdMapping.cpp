#include "KaDbIdMapping.h"
#include "KaError.h"
#include "KaViVezaClassTable.h"

namespace
{
// Created by name, the abstract mapping hands out the clone subsystem's default mapping.
KaRxObjectPtr createDefaultMapping()
{
  KaRxClass* pDefault = KaViVezaClassTable::desc(L"KaDbIdMappingImpl");
  if (!pDefault)
    throw KaError(eNotInitializedYet, KaString(L"KaDbIdMappingImpl"));
  return pDefault->create();
}
} // namespace

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIdMapping, KaRxObject, return createDefaultMapping(););
