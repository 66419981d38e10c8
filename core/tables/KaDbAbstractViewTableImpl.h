#ifndef KA_DB_ABSTRACT_VIEW_TABLE_IMPL_H
#define KA_DB_ABSTRACT_VIEW_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

class KaDbAbstractViewTable;

// The common table state: the VIEW and VPORT tables narrow what they accept.
class KA_EXPORT KaDbAbstractViewTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbAbstractViewTableImpl* getImpl(const KaDbAbstractViewTable* pTable);
};

#endif
