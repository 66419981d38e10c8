#ifndef KA_DB_SYMBOL_TABLE_RECORD_H
#define KA_DB_SYMBOL_TABLE_RECORD_H

#include "KaDbObject.h"

class KaDbSymbolTableRecordImpl;

// The named record of a symbol table: a name, a flags byte and the external-reference block the record
// may depend on. Concrete records derive from it; their filed forms begin with this one's
// (KaDbSymbolTableRecordDescription.h).
class KA_EXPORT KaDbSymbolTableRecord : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSymbolTableRecord);

  KaDbSymbolTableRecord();

  virtual KaString getName() const;
  // 37 for a character a name may not hold, 106 for the empty name, 104 (KaError_DuplicateRecordName)
  // when a live record of the owner table has the name; the old name stays in each case.
  virtual void setName(const KaString& name);
  void setName(const wchar_t* name) { setName(KaString(name)); }

  bool isDependent() const;
  bool isResolved() const;

  // ---- Cloning (KaDbSymbolTableRecordClone.cpp) ----
  // A clone joins its table under the mapping's duplicate-record rule (names mangled, kept, replaced).
  void appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping) override;
  KaSmartPtr<KaDbObject> subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const override;

  KaResult subErase(bool erasing) override;
  void subSwapIdWith(const KaDbObjectId& otherId, bool swapXData, bool swapExtDict) override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbSymbolTableRecord(KaDbSymbolTableRecordImpl* pImpl);
};

using KaDbSymbolTableRecordPtr = KaSmartPtr<KaDbSymbolTableRecord>;

#endif
