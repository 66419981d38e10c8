#ifndef KA_DB_SYMBOL_TABLE_IMPL_H
#define KA_DB_SYMBOL_TABLE_IMPL_H

#include "KaDbObjectImpl.h"
#include "KaString.h"

#include <atomic>
#include <vector>

class KaDbAuditInfo;
class KaDbFiler;
class KaDbSymbolTable;
class KaDbSymbolTableRecord;
class KaRxClass;

// The state of a symbol table: the record ids in stored order (a null id is a hole left by a removal
// or read from a file) and the positions of the indexed ones sorted by name without regard to case.
// Names live only in the records: every comparison of a search opens one. Bulk appends leave the index
// unsorted; it is sorted once, lazily, at the next search by name.
class KA_EXPORT KaDbSymbolTableImpl : public KaDbObjectImpl
{
public:
  KaDbSymbolTableImpl();
  ~KaDbSymbolTableImpl() override;

  static KaDbSymbolTableImpl* getImpl(const KaDbSymbolTable* pTable);

  // ---- Name index ----
  // Sorts the index when it is not sorted (under the table's lock in multi-threaded mode).
  virtual void sort();
  void needSorting() { m_sorted = false; }
  static void needSorting(KaDbSymbolTable* pTable);
  bool isSorted() const { return m_sorted; }
  // A save to an older version renames records; what still names one by its name before (extended data
  // read by name) finds it through these.
  void noteRenamedBySave(const KaString& oldName, const KaDbObjectId& id);
  KaDbObjectId renamedBySave(const KaString& oldName) const;

  // The id at a stored position; KaError_InvalidIndex when the position is not below the item count.
  virtual KaDbObjectId getByIndex(int index) const;
  // The stored position of an indexed id, or -1.
  virtual int getIndexById(const KaDbObjectId& id) const;
  virtual KaString getNameByIndex(int index) const;
  // The stored position of the live record with that name, or -1.
  virtual int getIndexByName(const KaString& name) const;

  // The search of the index: true with position at the first live record of that name (with getErased,
  // at the first of a run of erased ones when no live one has it); false with position where a record of
  // that name is to be inserted.
  bool findRecord(const wchar_t* name, std::size_t& position, bool getErased) const;
  KaDbObjectId getRecordAt(const wchar_t* name, bool getErased) const;
  // Moves a record's entry to its new name: 0, 26 when the record is not in the index under its old
  // name, 104 when a live record has the new name (and the record is live); the index unchanged unless 0.
  KaResult resetRecordName(const KaString& oldName, const KaString& newName, const KaDbObjectId& id);
  void makeRecordFirst(const KaDbObjectId& id);
  static void removeRecord(KaDbSymbolTable* pTable, const KaDbObjectId& id);
  // Every record of the given database becomes a hole (an external reference unloaded, detached or bound).
  static void removeDependentRecords(const KaDbObjectId& tableId, KaDbDatabase* pXrefDb);

  // The record's id once the table owns it: a new record is added to the database, one already there
  // only changes owner.
  static KaDbObjectId adoptRecord(KaDbSymbolTable* pTable, KaDbDatabase* pDb, KaDbSymbolTableRecord* pRecord);
  // Appends an item as a file read does: indexed unless null, the index sorted again later.
  void pushBack(const KaDbObjectId& id);
  // Appends a record to items and index at the insertion point of its name.
  void insert(const KaDbObjectId& id, std::size_t position);
  void clear();
  void reserve(std::size_t n);
  // A file read drops the holes at the end.
  void dropTrailingHoles();
  // Entries of the name index.
  std::size_t size() const { return m_index.size(); }
  std::size_t itemCount() const { return m_items.size(); }
  const std::vector<KaDbObjectId>& items() const { return m_items; }

  // ---- What concrete tables narrow ----
  virtual bool needNameUnicity(const KaDbSymbolTableRecord* pRecord) const { return true; }
  virtual bool isValidRecordClass(const KaRxClass* pClass) const;
  // The DXF name of the records ("LAYER", "LTYPE", ...).
  virtual KaString getEntryDxfName() const { return KaString(L"SYMBOL_TABLE_RECORD"); }

  // ---- Filing and audit ----
  // Records a file save writes: opened, of the table's database, and either not dependent on an external
  // reference or includeXrefDependent.
  int getOwnRecordsNumber(bool includeXrefDependent) const;
  // Records a table keeps outside its items (the block table's model and paper space).
  virtual int slotRecordCount() const { return 0; }
  // The records a file save writes to DXF, in file order: by default those isWrittenToDxf admits.
  virtual std::vector<KaDbObjectId> dxfRecordIds(const KaDbFiler* pFiler, bool visRetain) const;
  // Whether a file save writes the record (DXF: every table alike).
  bool isWrittenToDxf(const KaDbObjectId& id, bool visRetain) const;
  void truncateXRefName(std::vector<KaDbObjectId>& ids) const;
  // A record read from DXF after the table's head: added (the table's own add), or, when its name is empty
  // or taken, reported (audit info, else a host warning) and left out; from R12 files (version 16 and
  // older) a record whose name is taken gives its data to the record that has it. True when it was added.
  static bool addRecordFromDxf(KaDbSymbolTable* pTable, KaDbSymbolTableRecord* pRecord, KaDb::DwgVersion version,
                               KaDbAuditInfo* pAudit);
  // The records: what a save converts together with the table.
  void ownedIds(KaDbObjectIdArray& owned) const override;
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void audit(KaDbAuditInfo* pAudit) override;

private:
  struct NameLess;
  // The position in the index of the first entry whose name is not less than name (sorting first).
  // With pComparison: the comparison of the entry found with name (meaningless when none is found).
  std::size_t lowerBound(const wchar_t* name, int* pComparison = nullptr) const;
  KaString nameAt(std::size_t indexEntry) const;
  // The record's name compared with name without regard to case (<0, 0, >0).
  int compareNameAt(std::size_t indexEntry, const wchar_t* name) const;
  bool isErasedAt(std::size_t indexEntry) const;

  std::vector<KaDbObjectId> m_items;
  mutable std::vector<KaUInt32> m_index;
  mutable std::atomic<bool> m_sorted{true};
  std::vector<std::pair<KaString, KaDbObjectId>> m_renamedBySave;
};

#endif
