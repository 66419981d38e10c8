#include "KaDbAbstractViewportDataForAbstractViewTabRec.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportDataForAbstractViewTabRec, KaDbAbstractViewportData,
                           KA_RX_NO_CONSTRUCTOR);
