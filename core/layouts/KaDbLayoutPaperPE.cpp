/*
 * Defines the runtime class members; being abstract, it registers no constructor.
 */
#include "KaDbLayoutPaperPE.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLayoutPaperPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);
