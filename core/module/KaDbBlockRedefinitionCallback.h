#ifndef KA_DB_BLOCK_REDEFINITION_CALLBACK_H
#define KA_DB_BLOCK_REDEFINITION_CALLBACK_H

#include "KaRootExport.h"

class KaDbBlockTableRecord;

// Called with every dynamic block an insert as a named block writes (a new block or a redefinition),
// after the block got its marks; the record is open for write. One for the process, unguarded: set it
// while no insert runs.
using KaDbBlockRedefinitionCallback = void (*)(KaDbBlockTableRecord* pBlock);

// Stores the callback; null removes it.
KA_EXPORT void setBlockRedefinitionCallback(KaDbBlockRedefinitionCallback pCallback);
// The callback stored, or null.
KA_EXPORT KaDbBlockRedefinitionCallback blockRedefinitionCallback();

#endif
