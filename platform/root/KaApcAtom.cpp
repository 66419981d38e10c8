/*
 * Defines the class descriptor pointer of KaApcAtom, null at start.
 */
#include "KaApcAtom.h"

KaRxClass* KaApcAtom::g_pDesc = nullptr;
