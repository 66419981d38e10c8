/*
 * Registers the extension class without a constructor, as it is abstract.
 */
#include "KaDbGeoVerticalCoordinateSystemPE.h"
#include "KaDbGeoVerticalCoordinateSystem.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoVerticalCoordinateSystemPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);
