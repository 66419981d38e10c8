/*
 * Makes clone filers through one process-wide factory, without naming the concrete class here;
 * createObject throws eNotInitializedYet while no factory is set.
 */
#include "KaDbWblockCloneFiler.h"
#include "KaError.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbWblockCloneFiler, KaDbDeepCloneFiler, KA_RX_NO_CONSTRUCTOR);

namespace
{
KaDbWblockCloneFiler::Factory s_factory = nullptr;
}

void KaDbWblockCloneFiler::setFactory(Factory factory)
{
  s_factory = factory;
}

KaSmartPtr<KaDbWblockCloneFiler> KaDbWblockCloneFiler::createObject(KaDbIdMapping* pMapping)
{
  if (!s_factory)
    throw KaError(eNotInitializedYet, KaString(L"KaDbWblockCloneFiler"));
  return s_factory(pMapping);
}
