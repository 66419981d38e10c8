#ifndef KA_GI_INIT_H
#define KA_GI_INIT_H

#include "KaRootExport.h"

// Start and end of the graphics-interface library: registers its interface classes; nested calls are counted.
KA_EXPORT void kagiInitialize();
KA_EXPORT void kagiUninitialize();
KA_EXPORT bool kagiIsInitialized();

#endif
