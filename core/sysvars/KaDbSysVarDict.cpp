/*
 * Keeps the process-wide table of system variables, published in the system registry.
 * kadbCreateSysVarDicts must run before kadbRegisterSysVar or kadbSysVarInfo, which throw while
 * g_SysVarDict is null.
 */
#include "KaDbSysVarDict.h"
#include "KaDbSysVarDictionaryImpl.h"
#include "KaRxDictionaryImpl.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

KaRxDictionary* g_SysVarDict = nullptr; // the registry holds the reference

void kadbCreateSysVarDicts(void (*fill)())
{
  KaSmartPtr<KaDbSysVarDictionaryImpl> pLazy = KaRxObjectImpl<KaDbSysVarDictionaryImpl>::createObject();
  // Set before the dictionary is published, so that its first user already finds the fill function
  // in place.
  pLazy->setFill(fill);
  KaRxDictionaryPtr pVars(pLazy.get());
  KaRxDictionaryPtr pSetVars = KaRxObjectImpl<KaRxDictionaryImplNoCase, KaRxDictionary>::createObject();
  karxSysRegistry()->putAt(L"KADB_SYSVARDICT", pVars);
  karxSysRegistry()->putAt(L"KADB_SETVARDICT", pSetVars);
  g_SysVarDict = pVars.get();
}

void kadbUninitSysVarDict()
{
  if (KaRxDictionary* pRegistry = karxSysRegistry())
  {
    pRegistry->remove(L"KADB_SYSVARDICT");
    pRegistry->remove(L"KADB_SETVARDICT");
  }
  // Cleared even when the registry is already gone, so that later calls see null and not a pointer
  // to a dictionary nobody holds.
  g_SysVarDict = nullptr;
}

KaRxDictionary* kadbSysVarDict()
{
  return g_SysVarDict;
}

void kadbRegisterSysVar(const KaString& name, KaSysVarInfo::Getter getter, KaSysVarInfo::Setter setter,
                        KaSysVarInfo::MapType mapType)
{
  if (!g_SysVarDict)
    throw KaError(eNotInitializedYet);
  KaSmartPtr<KaSysVarInfo> pInfo = KaRxObjectImpl<KaSysVarInfo>::createObject();
  pInfo->getter = getter;
  pInfo->setter = setter;
  pInfo->mapType = mapType;
  // The name is const, so a copy is upper-cased; names differing only in case share one entry.
  KaString key(name);
  key.makeUpper();
  g_SysVarDict->putAt(key, pInfo.get());
}

KaSmartPtr<KaSysVarInfo> kadbSysVarInfo(const KaString& name)
{
  if (!g_SysVarDict)
    throw KaError(eNotInitializedYet, KaString(L"the system-variable dictionary: the core module has not started"));
  // Only entries are ever put into the dictionary.
  return KaSmartPtr<KaSysVarInfo>(static_cast<KaSysVarInfo*>(g_SysVarDict->getAt(name).get()));
}
