/*
 * Creates an object by registered class name, loading the module that defines it only when the
 * first lookup finds nothing.
 */
#include "KaDbDynamicBlockPurgePreventer.h"

#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"

namespace
{
KaRxClass* classNamed(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? dynamic_cast<KaRxClass*>(pClasses->getAt(KaString(name)).get()) : nullptr;
}
} // namespace

KaDbObjectPtr KaDbDynamicBlockPurgePreventer::safeCreateByClassName()
{
  KaRxClass* pClass = classNamed(kClassName);
  if (!pClass)
  {
    karxLoadApp(KaString(kModuleName));
    pClass = classNamed(kClassName);
  }
  // A class that is missing, creates nothing or creates something other than a KaDbObject ends in
  // the same error.
  KaDbObjectPtr pObject = pClass ? KaDbObject::cast(pClass->create().get()) : KaDbObjectPtr();
  if (pObject.isNull())
    throw KaError(eExtendedError, KaString(kClassName) + L" class was not found");
  return pObject;
}
