/*
 * Gives the collection base its class-level members, without a constructor.
 */
#include "KaDbObjectContextCollection.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectContextCollection, KaRxObject, KA_RX_NO_CONSTRUCTOR);
