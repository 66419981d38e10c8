/*
 * Catches an entity up with the transform stored in its extension dictionary: the data is found by
 * key, checked against the registered class, applied once and erased.
 */
#include "KaDbProxyEntityData.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"

namespace
{
KaRxClass* classNamed(const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  return pClasses ? static_cast<KaRxClass*>(pClasses->getAt(KaString(name)).get()) : nullptr;
}
} // namespace

void KaDbProxyEntityData_applyTo(KaDbEntity* pEntity)
{
  if (!pEntity)
    return;
  if (KaRxClass* pProxy = classNamed(L"AcDbProxyEntity"); pProxy && pEntity->isKindOf(pProxy))
    return;
  if (KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pEntity->extensionDictionary().openObject(KaDb::kForRead).get());
      !pXDict.isNull())
  {
    const KaDbObjectId dataId = pXDict->getAt(KaString(L"ACAD_PROXY_DATA"));
    pXDict.release();
    KaRxClass* pDataClass = classNamed(L"AcDbProxyEntityData");
    // The entry is opened only when its class is registered, so isKindOf below is not given a null
    // class; write access is for the erase.
    KaDbObjectPtr pEntry = pDataClass && !dataId.isNull() ? dataId.openObject(KaDb::kForWrite) : KaDbObjectPtr();
    auto* pData = !pEntry.isNull() && pEntry->isKindOf(pDataClass) ? dynamic_cast<KaDbProxyEntityData*>(pEntry.get()) : nullptr;
    if (pData)
    {
      pEntity->transformBy(pData->transformation());
      pData->erase();
    }
  }
  // Reached with or without data found; only null and proxy entities return earlier.
  pEntity->releaseExtensionDictionary();
}
