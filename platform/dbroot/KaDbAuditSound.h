#ifndef KA_DB_AUDIT_SOUND_H
#define KA_DB_AUDIT_SOUND_H

#include "KaRootExport.h"

class KaDbAuditInfo;

// What a check found sound once in an audit, remembered for the life of the audit context, so that
// the many objects leaning on the same record look at it once. The key is the check's own (e.g. a
// record's stub, at least 8-byte aligned); the kind (0..7) tells checks apart.
KA_EXPORT bool kaDbAuditFoundSound(const KaDbAuditInfo* pAudit, const void* pKey, unsigned kind);
KA_EXPORT void kaDbAuditSetFoundSound(const KaDbAuditInfo* pAudit, const void* pKey, unsigned kind);
// Moves on whenever an audit context ends: a finding kept beside a context's address, with the value
// read then, belongs to that context while the value stays the same.
KA_EXPORT unsigned long long kaDbAuditSoundGeneration();
// Forgets every finding and moves the generation on: called as a drawing is freed, whose records' stubs
// may be made again at the same addresses for the next drawing a living context audits.
KA_EXPORT void kaDbAuditForgetSound();

#endif
