/*
 * Registers the extension's runtime class without a constructor, as it is abstract.
 */
#include "KaDbGeoCoordinateSystemTransformerPE.h"
#include "KaDbGeoCoordinateSystemTransformer.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbGeoCoordinateSystemTransformerPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);
