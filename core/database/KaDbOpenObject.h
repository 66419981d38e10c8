#ifndef KA_DB_OPEN_OBJECT_H
#define KA_DB_OPEN_OBJECT_H

#include "KaDb.h"
#include "KaResult.h"
#include "KaSmartPtr.h"

class KaDbDatabase;
class KaDbObject;
class KaDbStub;

// The single-threaded open of a stub's object; previousMode (may be null) receives the mode before it.
KA_EXPORT KaResult kaOpenObject(KaDbStub* pStub, KaSmartPtr<KaDbObject>& pObject, KaDb::OpenMode mode,
                                bool openErasedOne, KaDb::OpenMode* pPreviousMode);
// The open of a database that several threads read: under the object's mutex from the pool, pinning
// read-opened objects so that later reads take no lock.
KA_EXPORT KaResult kaMTOpenObject(KaDbDatabase* pDb, KaDbStub* pStub, KaSmartPtr<KaDbObject>& pObject,
                                  KaDb::OpenMode mode, bool openErasedOne);

#endif
