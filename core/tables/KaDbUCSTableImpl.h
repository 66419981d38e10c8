/*
 * Adapts the shared symbol-table implementation to UCS records by deciding which record classes
 * fit and naming the entries in DXF.
 */
#ifndef KA_DB_UCS_TABLE_IMPL_H
#define KA_DB_UCS_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

class KaDbUCSTable;

class KA_EXPORT KaDbUCSTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbUCSTableImpl* getImpl(const KaDbUCSTable* pTable);

  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"UCS"); }
};

#endif
