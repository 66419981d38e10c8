#ifndef KA_DB_TABLES_AUDIT_H
#define KA_DB_TABLES_AUDIT_H

#include "KaDbObjectId.h"

class KaDbAuditInfo;
class KaDbDatabase;
class KaDbObject;

// What the database's audit asks of the symbol tables, which sit above it: the tables install it when the
// core library loads. Without it the audit leaves the tables' steps out.
struct KaDbTablesAudit
{
  // The standard tables and records: the linetype table with ByBlock, ByLayer and Continuous first, the text
  // style table with Standard, the layer table with layer "0", the registered-application table with ACAD
  // first, and the cached ids of these records. Repairs when fix is set (the context's switch when there is
  // one). A table the file module still carries is left as it is.
  void (*auditDefaultSymbolTables)(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, bool fix);
  // Whether the object is a text style describing a shape file.
  bool (*isShapeFileStyle)(const KaDbObject* pObject);
  // The viewport-entity table's check of its own records (kaAuditVXClean: nothing found); kaAuditVXMissing
  // when the drawing has none, kaAuditVXNotModelled when its blocks are carried or not built.
  int (*auditVX)(KaDbDatabase* pDb, KaDbAuditInfo* pAudit);
  // Rebuilds the viewport-entity table from the paper-space layout; result 3 while that waits.
  void (*rebuildVX)(KaDbDatabase* pDb);
  // The first viewport of the paper-space block whose viewport-entity record does not point back to it.
  KaDbObjectId (*firstUnlinkedViewport)(KaDbDatabase* pDb);
};

enum KaAuditVXResult
{
  kaAuditVXClean = 0,
  kaAuditVXFound = 1,
  kaAuditVXMissing = 2,
  kaAuditVXNotModelled = 3
};

KA_EXPORT void kadbSetTablesAudit(const KaDbTablesAudit* pAudit);
// Null until the tables are installed.
KA_EXPORT const KaDbTablesAudit* kadbTablesAudit();

#endif
