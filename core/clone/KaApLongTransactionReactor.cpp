/*
 * Defines the reactor's runtime class, derived from KaRxObject and without a constructor.
 */
#include "KaApLongTransactionReactor.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaApLongTransactionReactor, KaRxObject, KA_RX_NO_CONSTRUCTOR);
