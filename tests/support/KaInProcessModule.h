#ifndef KA_IN_PROCESS_MODULE_H
#define KA_IN_PROCESS_MODULE_H

#include "KaRxNamedModule.h"

// A module that a test presents from inside its own process: no file, nothing to start or end.
template <class TBase>
using KaInProcessModule = KaRxNamedModule<TBase>;

#endif
