/*
 * Defines the run-time class members of KaRxEventReactor, whose pseudo-constructor returns null.
 */
#include "KaRxEventReactor.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaRxEventReactor, KaRxObject, KA_RX_NO_CONSTRUCTOR);
