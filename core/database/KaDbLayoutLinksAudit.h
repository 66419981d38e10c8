#ifndef KA_DB_LAYOUT_LINKS_AUDIT_H
#define KA_DB_LAYOUT_LINKS_AUDIT_H

#include "KaRootExport.h"

class KaDbAuditInfo;
class KaDbDictionary;

// The header audit's check of the links between the layouts of "ACAD_LAYOUT" (open for write) and their
// blocks, which sit above the database: the layouts install it. Answers the number of errors it printed
// (and, with the context's switch, repaired).
using KaDbLayoutLinksAudit = int (*)(KaDbDictionary* pLayouts, KaDbAuditInfo* pAudit);

KA_EXPORT void kadbSetLayoutLinksAudit(KaDbLayoutLinksAudit audit);
// Null until the layouts are installed.
KA_EXPORT KaDbLayoutLinksAudit kadbLayoutLinksAudit();

#endif
