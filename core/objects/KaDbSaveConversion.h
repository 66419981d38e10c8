#ifndef KA_DB_SAVE_CONVERSION_H
#define KA_DB_SAVE_CONVERSION_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaRxClass;
class KaDbStub;
class KaDbDatabase;
class KaDbObject;

// Entity classes whose save conversion does more than every entity's (an override of decomposeForSave or
// of the record's decomposeObject) say so here, with their classes derived from them; the save conversion
// leaves the other entities closed where it has nothing to do for them. A class that adds such an
// override must be marked, or its conversion is skipped.
KA_EXPORT void kadbSetConvertsForSave(const KaRxClass* pClass, bool converts);

// The entity in the stub when saving it as saveType/version changes nothing in it: a resident entity,
// not open, of an unmarked class, saved to a version that keeps its extended data and fields as they are.
// Null otherwise (the object is then opened and converted).
KA_EXPORT const KaDbObject* kadbEntitySavedAsIs(KaDbStub* pStub, KaDbDatabase* pDb, KaDb::SaveType saveType,
                                                KaDb::DwgVersion version);

#endif
