/*
 * Defines the class descriptor pointer of KaApcQueue, null at start.
 */
#include "KaApcQueue.h"

KaRxClass* KaApcQueue::g_pDesc = nullptr;
