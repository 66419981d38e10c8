#ifndef KA_DB_DEFAULT_TABLES_AUDIT_H
#define KA_DB_DEFAULT_TABLES_AUDIT_H

#include "KaDbObjectId.h"
#include "KaSmartPtr.h"

class KaDbAuditInfo;
class KaDbDatabase;
class KaDbObject;
class KaDbSymbolTable;
class KaRxClass;

// The audit of a drawing's standard tables and their standard records, installed into the database's
// audit (KaDbTablesAudit) when the core library loads. Reports go through the audit context when there
// is one; repairs are plain stores (no notification, no undo record of their own).
class KA_EXPORT KaDbDefaultTablesAudit
{
public:
  // The table of the slot as a table of the class: reported when it is missing or of another class and,
  // when repairing, replaced by a new empty one (check only: KaError 109 after the report). A table the
  // file module still carries answers null without a report: its records are not modelled.
  static KaSmartPtr<KaDbSymbolTable> verifySymbolTable(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, bool fix,
                                                       KaDbObjectId& tableId, const KaRxClass* pClass);
  static void auditDefaultSymbolTables(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, bool fix);
  static bool isShapeFileStyle(const KaDbObject* pObject);
  static int auditVX(KaDbDatabase* pDb, KaDbAuditInfo* pAudit);
  static void rebuildVX(KaDbDatabase* pDb);
  static KaDbObjectId firstUnlinkedViewport(KaDbDatabase* pDb);
};

#endif
