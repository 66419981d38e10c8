#ifndef KA_DB_REG_APP_TABLE_H
#define KA_DB_REG_APP_TABLE_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTable.h"

class KaDbAuditInfo;

// The registered applications; "ACAD" must be there, first.
class KA_EXPORT KaDbRegAppTable : public KaDbSymbolTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbRegAppTable);

  KaDbRegAppTable();
};

using KaDbRegAppTablePtr = KaSmartPtr<KaDbRegAppTable>;

#endif
