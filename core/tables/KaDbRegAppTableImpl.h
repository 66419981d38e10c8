#ifndef KA_DB_REG_APP_TABLE_IMPL_H
#define KA_DB_REG_APP_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

class KaDbRegAppTable;

class KA_EXPORT KaDbRegAppTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbRegAppTableImpl* getImpl(const KaDbRegAppTable* pTable);

  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"APPID"); }
  // "ACAD" there and first: reported through the audit info when given, repaired without one or when it
  // fixes.
  void auditDefaultObjects(KaDbAuditInfo* pAudit);
};

#endif
