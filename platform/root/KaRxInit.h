#ifndef KA_RX_INIT_H
#define KA_RX_INIT_H

#include "KaRxDictionary.h"
#include "KaRxSystemServices.h"

// Starts the run-time with the host's system services; nested calls are counted.
KA_EXPORT void karxInitialize(KaRxSystemServices* pSystemServices);
// The last matching call unloads every module (last loaded first) and ends the run-time.
KA_EXPORT void karxUninitialize();
KA_EXPORT bool karxIsInitialized();

KA_EXPORT KaRxSystemServices* karxSystemServices();
KA_EXPORT KaRxDictionary* karxSysRegistry();
KA_EXPORT KaRxDictionary* karxServiceDictionary();
KA_EXPORT KaRxDictionary* karxClassDictionary();

#endif
