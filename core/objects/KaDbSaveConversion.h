#ifndef KA_DB_SAVE_CONVERSION_H
#define KA_DB_SAVE_CONVERSION_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaRxClass;
class KaDbStub;
class KaDbDatabase;
class KaDbObject;

// True for an entity of its class whose own part of the save conversion has nothing to do (a version after
// 2000 is asked of it).
using KaDbSavedAsIsTest = bool (*)(const KaDbObject* pObject);

// Entity classes whose save conversion does nothing beyond every entity's (no override of decomposeForSave
// or of the record's decomposeObject, or an override whose work the test rules out) may say so here, each
// class itself (not those derived from it); the save conversion leaves their entities closed where it has
// nothing to do for them. Any other class is opened and converted as before.
KA_EXPORT void kadbSetSavedAsIs(const KaRxClass* pClass, bool asIs, KaDbSavedAsIsTest test = nullptr);

// The entity in the stub when saving it as saveType/version changes nothing in it: a resident entity,
// not open, of a class marked as saved as is (and passing its test), saved to a version that keeps its extended data and fields as they are.
// Null otherwise (the object is then opened and converted).
KA_EXPORT const KaDbObject* kadbEntitySavedAsIs(KaDbStub* pStub, KaDbDatabase* pDb, KaDb::SaveType saveType,
                                                KaDb::DwgVersion version);

#endif
