#include "KaDbDynamicBlockPurgePreventer.h"

#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"

namespace
{
KaRxClass* registeredClass()
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(KaDbDynamicBlockPurgePreventer::kClassName)).get())
                  : nullptr;
}

// Not silent: a host that cannot load the module says why.
void loadModule()
{
  const KaString name(KaDbDynamicBlockPurgePreventer::kModuleName);
  if (KaRxSystemServices* pServices = karxSystemServices())
    pServices->loadModule(name, false);
  else
    karxLoadApp(name);
}
} // namespace

KaSmartPtr<KaDbDynamicBlockPurgePreventer> KaDbDynamicBlockPurgePreventer::safeCreateByClassName()
{
  KaRxClass* pClass = registeredClass();
  if (!pClass)
  {
    loadModule();
    pClass = registeredClass();
  }
  const KaRxObjectPtr pNew = pClass ? pClass->create() : KaRxObjectPtr();
  // A class of that name that does not make a purge preventer is as good as none.
  KaSmartPtr<KaDbDynamicBlockPurgePreventer> pPreventer = cast(pNew.get());
  if (pPreventer.isNull())
    throw KaError(eExtendedError, KaString(kClassName) + L" class was not found");
  return pPreventer;
}

KaSmartPtr<KaDbDynamicBlockPurgePreventer> KaDbDynamicBlockPurgePreventer::cast(const KaRxObject* pObject)
{
  return KaSmartPtr<KaDbDynamicBlockPurgePreventer>(dynamic_cast<const KaDbDynamicBlockPurgePreventer*>(pObject));
}
