/*
 * Defines the reactor's run-time class members, with an empty pointer from its pseudo-constructor.
 */
#include "KaDbTransactionReactor.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbTransactionReactor, KaRxObject, return KaRxObjectPtr(););
