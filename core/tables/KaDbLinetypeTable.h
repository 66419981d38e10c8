#ifndef KA_DB_LINETYPE_TABLE_H
#define KA_DB_LINETYPE_TABLE_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTable.h"

// The drawing's linetypes. ByLayer and ByBlock live in two slots of their own, outside the name
// index, and every lookup, walk, addition, filing and audit treats them so.
class KA_EXPORT KaDbLinetypeTable : public KaDbSymbolTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbLinetypeTable);

  KaDbLinetypeTable();

  KaDbObjectId getLinetypeByLayerId() const;
  KaDbObjectId getLinetypeByBlockId() const;

  using KaDbSymbolTable::getAt;
  using KaDbSymbolTable::has;
  KaSmartPtr<KaDbSymbolTableRecord> getAt(const wchar_t* name, KaDb::OpenMode mode,
                                          bool openErasedRecord = false) const override;
  KaDbObjectId getAt(const wchar_t* name, bool getErasedRecord = false) const override;
  bool has(const wchar_t* name) const override;
  bool has(const KaDbObjectId& id) const override;
  KaSmartPtr<KaDbSymbolTableIterator> newIterator(bool atBeginning = true, bool skipDeleted = true) const override;
  // ByBlock and ByLayer go to their slots (104 while the slot holds a live record); other names to the index.
  KaDbObjectId add(KaDbSymbolTableRecord* pRecord) override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
};

using KaDbLinetypeTablePtr = KaSmartPtr<KaDbLinetypeTable>;

#endif
