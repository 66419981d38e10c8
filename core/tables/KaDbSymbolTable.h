#ifndef KA_DB_SYMBOL_TABLE_H
#define KA_DB_SYMBOL_TABLE_H

#include "KaDbObject.h"
#include "KaDbSymbolTableRecord.h"

class KaDbSymbolTableImpl;
class KaDbSymbolTableIterator;

// A table of named records, owned by the database: the records in stored order (the order they were
// added, written to files) and an index of them by name without regard to case. Concrete tables derive
// from it and narrow the record class (KaDbSymbolTableImpl::isValidRecordClass).
class KA_EXPORT KaDbSymbolTable : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSymbolTable);

  // The record with that name opened in the mode; null when none has it or it does not open as a record.
  virtual KaSmartPtr<KaDbSymbolTableRecord> getAt(const wchar_t* name, KaDb::OpenMode mode,
                                                  bool openErasedRecord = false) const;
  KaSmartPtr<KaDbSymbolTableRecord> getAt(const KaString& name, KaDb::OpenMode mode,
                                          bool openErasedRecord = false) const
  {
    return getAt(name.c_str(), mode, openErasedRecord);
  }
  // The live record with that name; with getErased an erased one when no live one has it; else null.
  virtual KaDbObjectId getAt(const wchar_t* name, bool getErasedRecord = false) const;
  KaDbObjectId getAt(const KaString& name, bool getErasedRecord = false) const
  {
    return getAt(name.c_str(), getErasedRecord);
  }
  // Whether a live record has the name.
  virtual bool has(const wchar_t* name) const;
  bool has(const KaString& name) const { return has(name.c_str()); }
  // Whether the id is in the name index, erased records included.
  virtual bool has(const KaDbObjectId& id) const;
  virtual KaSmartPtr<KaDbSymbolTableIterator> newIterator(bool atBeginning = true, bool skipDeleted = true) const;
  // Adds a record and answers its id: 122 without a database, 63 for a record of another class, 106 for
  // the empty name, 104 (KaError_DuplicateRecordName) when a live record has the name.
  virtual KaDbObjectId add(KaDbSymbolTableRecord* pRecord);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  KaResult dxfInFields_R12(KaDbDxfFiler* pFiler) override;
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;
  // The head, and for a file filer the records and ENDTAB; reading takes the records up to ENDTAB.
  void dxfOut(KaDbDxfFiler* pFiler) const;
  KaResult dxfIn(KaDbDxfFiler* pFiler);

protected:
  explicit KaDbSymbolTable(KaDbSymbolTableImpl* pImpl);
};

using KaDbSymbolTablePtr = KaSmartPtr<KaDbSymbolTable>;

// Empties the table (write open asserted); its index counts as sorted.
KA_EXPORT void kaClearTable(KaDbSymbolTable* pTable);
// The standard tables of a new drawing in their places, each whose class is built and whose place is
// empty, and the standard records of those tables (the registered application "ACAD", the "*Active"
// viewport with the defaults of the drawing's measurement system).
KA_EXPORT void kadbCreateStandardTables(KaDbDatabase* pDb);

#endif
