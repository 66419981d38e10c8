/*
 * Defines the runtime class members of the compound system's extension type.
 */
#include "KaDbGeoCompoundCoordinateSystemPE.h"
#include "KaDbGeoCompoundCoordinateSystem.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoCompoundCoordinateSystemPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);
