/*
 * Defines the event source's class, whose creator passes on the new object's own reference.
 */
#include "DaRodudoImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(DaRodudoImpl, KaRxEventImpl,
                           return KaRxObjectPtr(KaRxObjectImpl<DaRodudoImpl>::createObject().detach(),
                                                kKaRxObjAttach););
