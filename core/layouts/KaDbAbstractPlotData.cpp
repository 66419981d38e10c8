#include "KaDbAbstractPlotData.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractPlotData, KaRxObject, KA_RX_NO_CONSTRUCTOR);
