#include "KaDbSysVarDict.h"
#include "KaRxDictionaryImpl.h"
#include "KaRxInit.h"

namespace
{
KaRxDictionary* s_pSysVarDict = nullptr; // the registry holds the reference
}

void kadbInitSysVarDict()
{
  KaRxDictionaryPtr pVars = KaRxObjectImpl<KaRxDictionaryImplNoCase, KaRxDictionary>::createObject();
  KaRxDictionaryPtr pSetVars = KaRxObjectImpl<KaRxDictionaryImplNoCase, KaRxDictionary>::createObject();
  karxSysRegistry()->putAt(L"KADB_SYSVARDICT", pVars);
  karxSysRegistry()->putAt(L"KADB_SETVARDICT", pSetVars);
  s_pSysVarDict = pVars.get();
}

void kadbUninitSysVarDict()
{
  if (KaRxDictionary* pRegistry = karxSysRegistry())
  {
    pRegistry->remove(L"KADB_SYSVARDICT");
    pRegistry->remove(L"KADB_SETVARDICT");
  }
  s_pSysVarDict = nullptr;
}

KaRxDictionary* kadbSysVarDict()
{
  return s_pSysVarDict;
}
