#ifndef KA_DB_OBJECT_CONVERSION_H
#define KA_DB_OBJECT_CONVERSION_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaDbAuditInfo;
class KaDbObject;

// The load conversion of an object and of what it owns, also when called while a conversion walks the
// objects another one owns (there the object would convert only itself, and the walk, finding it
// converted, would leave what it owns alone). Nothing for an object converted already.
KA_EXPORT void kadbComposeWithOwned(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                                    KaDbAuditInfo* pAuditInfo);

#endif
