/*
 * Defines the runtime class members of the coordinate system's extension type.
 */
#include "KaDbGeoCoordinateSystemPE.h"
#include "KaDbGeoCoordinateSystem.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoCoordinateSystemPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);
