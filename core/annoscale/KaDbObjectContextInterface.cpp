/*
 * Defines the runtime class of the abstract object-context interface, without a constructor.
 */
#include "KaDbObjectContextInterface.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectContextInterface, KaRxObject, KA_RX_NO_CONSTRUCTOR);
