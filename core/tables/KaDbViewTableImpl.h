/*
 * Admits only records derived from KaDbViewTableRecord and gives VIEW as their DXF entry name;
 * getImpl casts without checking the type.
 */
#ifndef KA_DB_VIEW_TABLE_IMPL_H
#define KA_DB_VIEW_TABLE_IMPL_H

#include "KaDbAbstractViewTableImpl.h"

class KaDbViewTable;

class KA_EXPORT KaDbViewTableImpl : public KaDbAbstractViewTableImpl
{
public:
  static KaDbViewTableImpl* getImpl(const KaDbViewTable* pTable);

  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"VIEW"); }
};

#endif
