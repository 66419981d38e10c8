/*
 * Defines KaDbDatabaseReactor's runtime class members, with no constructor registered.
 */
#include "KaDbDatabaseReactor.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDatabaseReactor, KaRxObject, KA_RX_NO_CONSTRUCTOR);
