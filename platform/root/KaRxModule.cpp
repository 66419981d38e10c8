/*
 * Defines the descriptor of KaRxModule, null until karxInitialize fills it.
 */
#include "KaRxModule.h"

KaRxClass* KaRxModule::g_pDesc = nullptr;
