#ifndef KA_DB_ROOT_INIT_H
#define KA_DB_ROOT_INIT_H

#include "KaRootExport.h"

// Start and end of the database-root library: registers its interface classes; nested calls are counted.
KA_EXPORT void kaDbRootInitialize();
KA_EXPORT void kaDbRootUninitialize();
KA_EXPORT bool kaDbRootIsInitialized();

#endif
