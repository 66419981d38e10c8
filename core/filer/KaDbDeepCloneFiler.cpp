/*
 * Creates filers through a single stored function pointer, so setFactory has to run before
 * createObject, which throws eNotInitializedYet while the pointer is null.
 */
#include "KaDbDeepCloneFiler.h"
#include "KaError.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDeepCloneFiler, KaDbDwgFiler, KA_RX_NO_CONSTRUCTOR);

namespace
{
KaDbDeepCloneFiler::Factory s_factory = nullptr;
}

void KaDbDeepCloneFiler::setFactory(Factory factory)
{
  s_factory = factory;
}

KaSmartPtr<KaDbDeepCloneFiler> KaDbDeepCloneFiler::createObject(KaDbIdMapping* pMapping)
{
  if (!s_factory)
    throw KaError(eNotInitializedYet, KaString(L"KaDbDeepCloneFiler"));
  return s_factory(pMapping);
}
