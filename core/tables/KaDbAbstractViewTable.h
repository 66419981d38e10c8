#ifndef KA_DB_ABSTRACT_VIEW_TABLE_H
#define KA_DB_ABSTRACT_VIEW_TABLE_H

#include "KaDbSymbolTable.h"

class KaDbAbstractViewTableImpl;

// The base of the VIEW and VPORT tables; it adds nothing but its identity.
class KA_EXPORT KaDbAbstractViewTable : public KaDbSymbolTable
{
public:
  KA_DECLARE_MEMBERS(KaDbAbstractViewTable);

  KaDbAbstractViewTable();

protected:
  explicit KaDbAbstractViewTable(KaDbAbstractViewTableImpl* pImpl);
};

using KaDbAbstractViewTablePtr = KaSmartPtr<KaDbAbstractViewTable>;

#endif
