#include "KaGsLayoutHelper.h"
#include "KaRxInit.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGsLayoutHelper, KaGsDevice, KA_RX_NO_CONSTRUCTOR);
