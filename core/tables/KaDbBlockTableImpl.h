#ifndef KA_DB_BLOCK_TABLE_IMPL_H
#define KA_DB_BLOCK_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

class KaDbBlockTable;

// The state of the block table: the inherited name index and the two slots.
class KA_EXPORT KaDbBlockTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbBlockTableImpl* getImpl(const KaDbBlockTable* pTable);

  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"BLOCK_RECORD"); }
  // To R12 DXF the two slots' records are named "$MODEL_SPACE" and "$PAPER_SPACE".
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void audit(KaDbAuditInfo* pAudit) override;
  // The model space and the paper space first, then the other records.
  std::vector<KaDbObjectId> dxfRecordIds(const KaDbFiler* pFiler, bool visRetain) const override;
  int slotRecordCount() const override;

  // After a load: holes and erased records leave the items, each record's indexed name follows its
  // position, and with eraseUnreferenced the anonymous blocks nothing referenced while reading are erased.
  void updateAnonymousBlocks(bool eraseUnreferenced);
  // Another layout's block becomes the current paper space: 2 when the id is no item of the table.
  static void swapPaperSpaceId(KaDbBlockTable* pTable, const KaDbObjectId& newId);

  // A record's name; empty for what is no symbol table record.
  static KaString recordName(const KaDbObject* pObject);
  // What the database and the loaders below ask of a block table (through KaDbSymbolTableAccess); 3 when
  // the object is no block table.
  static KaDbObjectId modelSpaceOf(const KaDbObject* pTable);
  static KaDbObjectId paperSpaceOf(const KaDbObject* pTable);
  static void endOfLoad(KaDbObject* pTable, bool update, bool eraseUnreferenced);

  KaDbHardOwnershipId m_modelSpaceId;
  KaDbHardOwnershipId m_paperSpaceId;
};

#endif
