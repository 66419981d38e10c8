/*
 * Defines the run-time class members of the iterator interface, derived from
 * KaSelectionSetIterator and without a constructor.
 */
#include "KaDbSelectionSetIterator.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSelectionSetIterator, KaSelectionSetIterator, KA_RX_NO_CONSTRUCTOR);
