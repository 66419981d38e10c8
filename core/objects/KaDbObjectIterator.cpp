/*
 * Supplies the run-time class members of the abstract entity cursor, with no constructor.
 */
#include "KaDbObjectIterator.h"
#include "KaRxMembers.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectIterator, KaRxObject, KA_RX_NO_CONSTRUCTOR);
