/*
 * Gives the context base its class-level members, without a constructor.
 */
#include "KaDbObjectContext.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectContext, KaRxObject, KA_RX_NO_CONSTRUCTOR);
