/*
 * Defines the iterator's run-time class members, with no constructor for the abstract class.
 */
#include "KaDbIdMappingIter.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIdMappingIter, KaRxObject, KA_RX_NO_CONSTRUCTOR);
