/*
 * Creates the deep-clone filer behind its interface, so callers need only the abstract class and a
 * mapping.
 */
#include "KaDbDeepCloneFiler.h"
#include "KaDbDeepCloneFilerImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDeepCloneFiler, KaDbDwgFiler, KA_RX_NO_CONSTRUCTOR);

KaSmartPtr<KaDbDeepCloneFiler> KaDbDeepCloneFiler::createObject(KaDbIdMapping* pMapping)
{
  return KaRxObjectImpl<KaDbDeepCloneFilerImpl, KaDbDeepCloneFiler>::createObject(pMapping);
}
