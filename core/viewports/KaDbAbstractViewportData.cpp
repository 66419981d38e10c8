#include "KaDbAbstractViewportData.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportData, KaAbstractViewPE, KA_RX_NO_CONSTRUCTOR);
