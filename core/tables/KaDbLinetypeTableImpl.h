#ifndef KA_DB_LINETYPE_TABLE_IMPL_H
#define KA_DB_LINETYPE_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

class KaDbLinetypeTable;

// The linetype table's state: the name index of the base, and the ByBlock and ByLayer slots.
class KA_EXPORT KaDbLinetypeTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbLinetypeTableImpl* getImpl(const KaDbLinetypeTable* pTable);

  // The two slots among the record indexes.
  static constexpr int kByLayerIndex = 32767;
  static constexpr int kByBlockIndex = 32766;

  KaDbObjectId getByIndex(int index) const override;
  int getIndexById(const KaDbObjectId& id) const override;
  KaString getNameByIndex(int index) const override;
  int getIndexByName(const KaString& name) const override;
  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"LTYPE"); }
  // The slots first (not to R12, which has neither), then the named records, dependent ones included.
  std::vector<KaDbObjectId> dxfRecordIds(const KaDbFiler* pFiler, bool visRetain) const override;
  void ownedIds(KaDbObjectIdArray& owned) const override;
  // The slots hold records of their names, ByBlock and ByLayer are not in the index, Continuous is
  // there and first. A slot that is null or does not open is reported, and filled when fixing.
  void audit(KaDbAuditInfo* pAudit) override;

  KaDbObjectId m_byBlockId;
  KaDbObjectId m_byLayerId;
};

#endif
