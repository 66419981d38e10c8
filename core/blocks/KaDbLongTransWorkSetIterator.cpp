/*
 * Defines the runtime class members of the abstract iterator, without a constructor.
 */
#include "KaDbLongTransWorkSetIterator.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLongTransWorkSetIterator, KaRxObject, KA_RX_NO_CONSTRUCTOR);
