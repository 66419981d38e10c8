#ifndef KA_DB_SYMBOL_TABLE_RECORD_IMPL_H
#define KA_DB_SYMBOL_TABLE_RECORD_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaString.h"

#include <vector>

class KaDbAuditInfo;
class KaDbIdMapping;
class KaDbIdPair;
class KaDbSymbolTable;
class KaDbSymbolTableRecord;

// The state every record has: the flags byte, the external-reference block and the name (its only copy:
// the table's index reads it from here).
class KA_EXPORT KaDbSymbolTableRecordImpl : public KaDbObjectImpl
{
public:
  enum Flags : KaUInt8
  {
    kDependent = 0x10,
    kResolved = 0x20,
    kReferenced = 0x40,
  };

  static KaDbSymbolTableRecordImpl* getImpl(const KaDbSymbolTableRecord* pRecord);

  virtual KaUInt16 flags() const { return m_flags; }
  virtual void setFlags(KaUInt16 flags) { m_flags = static_cast<KaUInt8>(flags); }
  bool isFlagSet(KaUInt8 bit) const { return (m_flags & bit) != 0; }
  void setFlag(KaUInt8 bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }

  // The name the owner table indexes the record under, read in place (a block's adds its position).
  virtual const KaString& nameRef() const { return m_name; }
  KaString getName() const { return nameRef(); }
  // The rename with the owner table's index kept current (the record's setName checks the name first).
  virtual void setName(const KaString& name);
  // Stores the name as it is: no check, no index work. For repairs and the table's index.
  virtual void setKeyName(const KaString& name) { m_name = name; }
  // What group 2 of DXF holds; the name unless a record class writes something else.
  virtual KaString getDxfName() const { return m_name; }
  virtual void setXrefBlockId(const KaDbObjectId& id, KaDbSymbolTableRecord* pRecord);
  // The name a record is indexed under follows its position in its table (anonymous blocks): nothing
  // for the other records.
  virtual void adjustNameWithIndex(KaDbSymbolTable* pTable, int index) {}
  // Whether a name may begin with '*' (anonymous blocks and the layout blocks).
  virtual bool allowsLeadingStar() const { return false; }

  // Position of the first character that makes the name invalid, -1 when it is valid (the empty name
  // included: callers test it themselves).
  static int verifyName(const KaString& name, bool allowLeadingStar);
  virtual void verifyName(KaDbAuditInfo* pAudit);
  virtual void verifyXrefDependence(KaDbAuditInfo* pAudit);
  // A dependent record whose name has no '|' is not dependent (after a DXF read).
  void verifyXrefDepFlagFromDXF();
  // The xref block id of a name with a '|' after its first character: the block table's record of the part
  // before it. The reader calls it for each dependent linetype, then each dependent text style, once the
  // drawing's blocks are in.
  virtual void adjustXrefDependenceFromDXF(KaDbSymbolTable* pTable);

  // ---- Cloning (KaDbSymbolTableRecordClone.cpp) ----
  // Gives the record a new name for the duplicate-record rule; false when the record keeps its name.
  virtual bool mangleName(KaDb::DeepCloneType context, KaDb::DuplicateRecordCloning drc, const KaString& name,
                          int counter, const KaString& prefix);
  virtual void mergeXrefTable(KaDbIdPair& pair, KaDbSymbolTable* pTable, KaDbIdMapping& mapping,
                              KaDbSymbolTableRecord* pRecord);
  virtual void bindXrefRecord(KaDbSymbolTableRecord* pRecord, KaDbIdPair& pair, KaDbIdMapping& mapping,
                              KaDbIdMapping& xrefMapping);
  // Adds the record to the table or applies the rule to a record of its name; true when the record
  // ended up in the table (or stands for the record without a name it has).
  static bool appendRecordToTable(KaDbIdPair& pair, KaDbSymbolTable* pTable, KaDbIdMapping& mapping,
                                  KaDbSymbolTableRecord* pRecord, KaDb::DuplicateRecordCloning drc);
  // A record the destination kept in place of the clone: blocks map their entities onto its entities.
  virtual void mapEntitiesOfKeptRecord(KaDbIdPair&, KaDbIdMapping&, KaDbSymbolTableRecord*) {}
  // Each '|' of the name replaced by the first "$n$" the table does not have yet.
  void mangleNameBar(const KaDbObjectId& tableId);

  // Records carry no extended data in R12 and older files.
  bool hasXData(int version, int filerType) const override;
  bool subErasePermanently() override;
  void audit(KaDbAuditInfo* pAudit) override;
  // Names shortened to the upper-case form of R14 and older, and restored from the round-trip record.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // Makes the name unique in the owner table with a base-36 counter (145 past seven digits).
  static void adjustRecordName(KaDbObject* pRecord, KaString& name);
  // Appends the external-reference block of a dependent record whose name is too long for R14 and older
  // (once per block, marked for the save).
  void truncateXRefName(std::vector<KaDbObjectId>& ids) const;
  // Groups 2 and 70 go into the name and flags; the rest is the object base's.
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // The owner table of a record that has one, opened in the mode; null otherwise.
  KaSmartPtr<KaDbSymbolTable> ownerTable(KaDb::OpenMode mode) const;

  static KaDbObjectId xRefBlockId(const KaDbSymbolTableRecord* pRecord);
  // Stores the id; the dependent bit set exactly when it is not null.
  static void setXrefBlockIdOf(KaDbSymbolTableRecord* pRecord, const KaDbObjectId& id);
  static void setXrefResolved(KaDbSymbolTableRecord* pRecord, bool resolved);

  // Whether a block table record is an external reference (attached or overlaid), its path and whether
  // it is resolved: answered by the block records' module once it is installed. Without it the audit
  // cannot judge a record's dependence and leaves it alone.
  struct XrefBlockInfo
  {
    bool isBlock = false; // the id opens as a block table record
    bool isXref = false;
    bool isOverlay = false;
    bool isResolved = false;
    KaString path;
    KaString name;
  };
  using XrefBlockQuery = bool (*)(const KaDbObjectId& id, XrefBlockInfo& info);
  static void setXrefBlockQuery(XrefBlockQuery pQuery);

  KaUInt8 m_flags = 0;
  KaDbObjectId m_xrefBlockId;
  KaString m_name;
  // DXF reading of the record base and of the concrete class described on it.
  KaDbDxfReadState m_dxfRead;
  KaDbDxfReadState m_classDxfRead;
};

#endif
