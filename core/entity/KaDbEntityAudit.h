#ifndef KA_DB_ENTITY_AUDIT_H
#define KA_DB_ENTITY_AUDIT_H

#include "KaCmColor.h"
#include "KaDbObjectId.h"
#include "KaGeVector3d.h"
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

// The normal made valid: a unit normal comes back as it is; a normal of no length (or not finite)
// becomes (0 0 1), any other is normalized. Each repair is counted and reported on the audit context
// (fixed when fixing), or, without one, sent to the host as a warning; a null id reports nothing. The
// caller decides whether to store the result.
KA_EXPORT KaGeVector3d kaDbCheckNormal(const KaGeVector3d& normal, KaDbAuditInfo* pAudit, const KaDbObjectId& id);
// The normal and thickness a planar entity keeps: the normal through kaDbCheckNormal, stored when
// fixing; a thickness below 0 is counted, reported and, when fixing, becomes 0.
KA_EXPORT void kaDbAuditPlanar(KaDbAuditInfo* pAudit, const KaDbObjectId& id, KaGeVector3d& normal, double& thickness);

#endif
