#ifndef KA_DB_BLOCK_TABLE_H
#define KA_DB_BLOCK_TABLE_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTable.h"

class KaDbBlockTableImpl;

// The table of the drawing's blocks. The model-space block and the current paper-space block live in
// two slots of their own, outside the name index; blocks whose name begins with '*' are indexed under
// that name followed by their position, so that many can share one base name ("*U", "*Paper_Space").
// Its iterator gives model space, paper space, then the indexed records in stored order.
class KA_EXPORT KaDbBlockTable : public KaDbSymbolTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbBlockTable);

  KaDbBlockTable();

  KaSmartPtr<KaDbSymbolTableRecord> getAt(const wchar_t* name, KaDb::OpenMode mode,
                                          bool openErasedRecord = false) const override;
  KaDbObjectId getAt(const wchar_t* name, bool getErasedRecord = false) const override;
  using KaDbSymbolTable::getAt;
  // True for the model-space and paper-space names whether or not their slots are filled.
  bool has(const wchar_t* name) const override;
  bool has(const KaDbObjectId& id) const override;
  using KaDbSymbolTable::has;
  KaSmartPtr<KaDbSymbolTableIterator> newIterator(bool atBeginning = true, bool skipDeleted = true) const override;
  // 5 for a record that is no block table record.
  KaDbObjectId add(KaDbSymbolTableRecord* pRecord) override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;

  KaDbObjectId getModelSpaceId() const;
  KaDbObjectId getPaperSpaceId() const;

protected:
  explicit KaDbBlockTable(KaDbBlockTableImpl* pImpl);
};

using KaDbBlockTablePtr = KaSmartPtr<KaDbBlockTable>;

#endif
