/*
 * Registers the filer's run-time class without a constructor; createObject() supplies instances by
 * building the implementation class behind the public interface.
 */
#include "KaDbWblockCloneFiler.h"
#include "KaDbWblockCloneFilerImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbWblockCloneFiler, KaDbDeepCloneFiler, KA_RX_NO_CONSTRUCTOR);

KaSmartPtr<KaDbWblockCloneFiler> KaDbWblockCloneFiler::createObject(KaDbIdMapping* pMapping)
{
  return KaRxObjectImpl<KaDbWblockCloneFilerImpl, KaDbWblockCloneFiler>::createObject(pMapping);
}
