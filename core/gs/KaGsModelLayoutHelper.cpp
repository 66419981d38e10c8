/*
 * Defines the runtime class members of KaGsModelLayoutHelper under KaGsLayoutHelper, without a
 * constructor.
 */
#include "KaGsModelLayoutHelper.h"
#include "KaRxInit.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGsModelLayoutHelper, KaGsLayoutHelper, KA_RX_NO_CONSTRUCTOR);
