/*
 * Defines the runtime class members of KaGsPaperLayoutHelper under KaGsLayoutHelper, without a
 * constructor.
 */
#include "KaGsPaperLayoutHelper.h"
#include "KaRxInit.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGsPaperLayoutHelper, KaGsLayoutHelper, KA_RX_NO_CONSTRUCTOR);
