/*
 * Registers the class without a constructor, since copyProperties() is pure virtual.
 */
#include "KaDbMatchProperties.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbMatchProperties, KaRxObject, KA_RX_NO_CONSTRUCTOR);
