/*
 * Defines the reactor's runtime class entry under KaRxObject, without a constructor.
 */
#include "KaDbLayerStateManagerReactor.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLayerStateManagerReactor, KaRxObject, KA_RX_NO_CONSTRUCTOR);
