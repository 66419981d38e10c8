/*
 * Supplies the runtime class members of the abstract extension, without a constructor because its
 * methods are pure virtual.
 */
#include "KaDbEntityIntersectionPE.h"

#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbEntityIntersectionPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);
