/*
 * Lets the symbol table's shared code work on layers: which record classes it accepts, its entry
 * name in DXF, and the extra audit for layer "0".
 */
#ifndef KA_DB_LAYER_TABLE_IMPL_H
#define KA_DB_LAYER_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

class KaDbLayerTable;

class KA_EXPORT KaDbLayerTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbLayerTableImpl* getImpl(const KaDbLayerTable* pTable);

  // Layer "0" exists and comes first.
  void audit(KaDbAuditInfo* pAudit) override;
  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"LAYER"); }
};

#endif
