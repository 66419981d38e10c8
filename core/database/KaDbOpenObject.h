#ifndef KA_DB_OPEN_OBJECT_H
#define KA_DB_OPEN_OBJECT_H

#include "KaDb.h"
#include "KaResult.h"
#include "KaSmartPtr.h"

class KaDbDatabase;
class KaDbObject;
class KaDbStub;
class KaRxObject;

// The object as a database object, or null: what a stub holds when its object is in memory.
KA_EXPORT KaDbObject* kaDbObjectOf(KaRxObject* pObject);
// The object of a stub that may be read as it is, without an open and its close: in memory, not
// redirected, of a single-threaded database, not overruled. Null otherwise: the caller opens it.
KA_EXPORT KaDbObject* kaResidentObject(KaDbStub* pStub);

// The single-threaded open of a stub's object; previousMode (may be null) receives the mode before it.
KA_EXPORT KaResult kaOpenObject(KaDbStub* pStub, KaSmartPtr<KaDbObject>& pObject, KaDb::OpenMode mode,
                                bool openErasedOne, KaDb::OpenMode* pPreviousMode);
// The same for a caller that has made sure it is no load worker (KaDbLoadWorkerScope::refuse): every open
// of an id asks that once.
KA_EXPORT KaResult kaOpenObjectOffWorker(KaDbStub* pStub, KaSmartPtr<KaDbObject>& pObject, KaDb::OpenMode mode,
                                         bool openErasedOne, KaDb::OpenMode* pPreviousMode);
// The open of a database that several threads read: under the object's mutex from the pool, pinning
// read-opened objects so that later reads take no lock.
KA_EXPORT KaResult kaMTOpenObject(KaDbDatabase* pDb, KaDbStub* pStub, KaSmartPtr<KaDbObject>& pObject,
                                  KaDb::OpenMode mode, bool openErasedOne);

#endif
