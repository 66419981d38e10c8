#ifndef KA_DB_ENTITY_AUDIT_H
#define KA_DB_ENTITY_AUDIT_H

#include "KaCmColor.h"
#include "KaString.h"

class KaDbAuditInfo;
class KaDbHostAppServices;
class KaDbObject;

// A colour index 0..256 passes; any other is counted, reported (naming the object and the message
// when given) and, when fixing, becomes 256 (ByLayer). False when it was invalid.
KA_EXPORT bool kaDbAuditColorIndex(KaInt16& index, KaDbAuditInfo* pAudit, KaDbHostAppServices* pHost,
                                   const KaDbObject* pObject = nullptr, unsigned messageId = 0,
                                   const KaString& messageArgument = KaString());
// A colour by index audited as its index; repaired to ByLayer when fixing.
KA_EXPORT bool kaDbAuditColor(KaCmColor& color, KaDbAuditInfo* pAudit, KaDbHostAppServices* pHost,
                              const KaDbObject* pObject = nullptr, unsigned messageId = 0,
                              const KaString& messageArgument = KaString());

#endif
