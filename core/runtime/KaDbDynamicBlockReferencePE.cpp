/*
 * Defines the class members of an interface that has no constructor.
 */
#include "KaDbDynamicBlockReferencePE.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDynamicBlockReferencePE, KaRxObject, KA_RX_NO_CONSTRUCTOR);
