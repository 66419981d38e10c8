/*
 * Defines a class without a constructor and looks its object up in the system registry.
 */
#include "DaRodudo.h"
#include "KaRxInit.h"

KA_RX_DEFINE_TABLE_MEMBERS(DaRodudo, KaRxEvent, KA_RX_NO_CONSTRUCTOR);

KaSmartPtr<DaRodudo> kaedEditor()
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry)
    return KaSmartPtr<DaRodudo>();
  return DaRodudo::cast(pRegistry->getAt(KaString(L"DaRodudo")).get());
}
