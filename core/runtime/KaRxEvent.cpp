/*
 * Fetches the event source from the system registry on each call, giving null when no registry
 * exists.
 */
#include "KaRxEvent.h"
#include "KaRxInit.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaRxEvent, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaSmartPtr<KaRxEvent> karxEvent()
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry)
    return KaSmartPtr<KaRxEvent>();
  return KaRxEvent::cast(pRegistry->getAt(KaString(L"KaRxEvent")).get());
}
