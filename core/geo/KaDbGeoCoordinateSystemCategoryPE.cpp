/*
 * Defines the runtime class members of the category's extension type.
 */
#include "KaDbGeoCoordinateSystemCategoryPE.h"
#include "KaDbGeoCoordinateSystemCategory.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoCoordinateSystemCategoryPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);
