/*
 * Makes creation through the abstract mapping class yield a KaDbIdMappingImpl.
 */
#include "KaDbIdMapping.h"
#include "KaDbIdMappingImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIdMapping, KaRxObject,
                           return KaRxObjectImpl<KaDbIdMappingImpl>::createObject().get(););
