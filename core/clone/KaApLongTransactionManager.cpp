#include "KaApLongTransactionManager.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaApLongTransactionManager, KaRxObject, KA_RX_NO_CONSTRUCTOR);
