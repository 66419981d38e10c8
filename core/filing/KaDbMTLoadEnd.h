#ifndef KA_DB_MT_LOAD_END_H
#define KA_DB_MT_LOAD_END_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaDbObject;

// What a load on worker threads asks of each block once the workers are done: the blocks sit above the
// filer controller and install it when the core starts.
struct KaDbMTLoadEnd
{
  // Finishes one block table record, open for write: its block begin's owner and the name the block
  // begin kept back while read on a worker.
  void (*endBlock)(KaDbObject* pRecord, KaDb::SaveType saveType, KaDb::DwgVersion version);
};

KA_EXPORT void kadbSetMTLoadEnd(const KaDbMTLoadEnd* pEnd);
// Null until the blocks are installed.
KA_EXPORT const KaDbMTLoadEnd* kadbMTLoadEnd();

#endif
