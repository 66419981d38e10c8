#ifndef KA_DB_BLOCK_TABLE_RECORD_IMPL_H
#define KA_DB_BLOCK_TABLE_RECORD_IMPL_H

#include "KaBinaryData.h"
#include "KaDbFileDependency.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaGePoint3d.h"
#include "KaObjectContainer.h"
#include "KaRxObjectPtr.h"

#include <memory>

class KaDbBlockTableRecord;
class KaDbBlockTable;
class KaGeExtents3d;
class KaGeMatrix3d;
class KaDbDatabase;

// The state of a block: the record base, the entity list and the block's own data. The stored name is the
// record base's; the name with index (what getName answers and the table indexes) adds the record's
// position to the names of anonymous blocks ("*U" at position 12 answers "*U12").
class KA_EXPORT KaDbBlockTableRecordImpl : public KaDbSymbolTableRecordImpl, public KaObjectContainer
{
public:
  // Bits of the block flags word.
  enum BlockFlags : KaUInt16
  {
    kXrefUnresolved = 0x0001,
    kXrefUnloaded = 0x0002,
    kXrefFileNotFound = 0x0004,
    kNeedCorrection = 0x0008,
    kBlockReferenceAdded = 0x0010,
    kDrawReentered = 0x0020,
    kExtentsReentered = 0x0040,
    kXrefReentered = 0x0080,
    kSortentsNeedUpdate = 0x0100,
  };
  // Bits of the record flags byte as a block uses them.
  enum RecordFlags : KaUInt8
  {
    kAnonymous = 0x01,
    kHasAttributes = 0x02,
    kXref = 0x04,
    kOverlaid = 0x08,
  };

  KaDbBlockTableRecordImpl();
  ~KaDbBlockTableRecordImpl() override;

  static KaDbBlockTableRecordImpl* getImpl(const KaDbBlockTableRecord* pRecord);
  // Inserts that put a block into itself (directly or through other blocks), which other programs refuse:
  // each one that closes such a cycle is named and, when fixing, erased. Run once the inserts' own audits
  // have filled the blocks' reference lists.
  static void auditInsertCycles(KaDbDatabase* pDb, KaDbAuditInfo* pAudit);

  KaUInt16 getFlags(KaUInt16 mask) const { return m_blockFlags & mask; }
  void setFlags(KaUInt16 mask, KaUInt16 value) { m_blockFlags = (m_blockFlags & ~mask) | (mask & value); }
  using KaDbSymbolTableRecordImpl::setFlags;

  // ---- Names ----
  const KaString& nameRef() const override { return m_nameWithIndex; }
  void setName(const KaString& name) override;
  void setKeyName(const KaString& name) override;
  KaString getDxfName() const override { return m_nameWithIndex; }
  void adjustNameWithIndex(KaDbSymbolTable* pTable, int index) override;
  bool allowsLeadingStar() const override { return true; }
  // The name followed by the record's position in the table for an anonymous name; the name itself for
  // the model and paper space and for a record in no block table.
  KaString getNameWithIndex(const KaString& name, KaDbSymbolTable* pTable, int index) const;
  // A name read from a file split into stored name and name with index ("*U12": "*U" and "*U12"); false
  // when it fits no form of the version (the stored name is then left as read).
  static bool verifyNameWithIndex(KaString& name, KaString& nameWithIndex, KaDb::DwgVersion version);
  // 106 for the empty name (outside a recovering read, which names the block ","); no write check, no undo.
  void setNameFromDXF(const KaString& name, KaDb::DwgVersion version);
  // Whether a name with index is one of an anonymous block (not the model or a paper space).
  static bool shouldBeAnonymous(const KaString& nameWithIndex);
  // After a load: a dynamic block's representation written anonymous takes its true name back.
  void restoreDynamicBlockName(KaDbBlockTableRecord* pRecord, KaDbBlockTable* pTable);
  // Before a save to a version without named dynamic blocks: a dynamic block definition keeps its name in
  // its true-name data and is written anonymous ("*U").
  void anonymizeDynamicBlock(KaDbBlockTableRecord* pRecord);
  // A block is no external-reference dependant of itself: nothing to check.
  void verifyXrefDependence(KaDbAuditInfo*) override {}
  // The record base's check, then anonymous prefixes cut to the form files know ("*Uxyz": "*U").
  void verifyName(KaDbAuditInfo* pAudit) override;

  // ---- Entity list ----
  KaEntityContainer* entContainer() override { return this; }
  KaDbObjectImpl* dbObjectImpl() const override { return const_cast<KaDbBlockTableRecordImpl*>(this); }
  bool isValidSubentityClass(const KaRxClass* pClass) const override;
  Slot appendEntity(KaDbObject* pEntity) override;
  static void clearContainer(KaDbBlockTableRecord* pRecord);
  // The walk over the block's own entity list, also for a loaded external reference (whose newIterator
  // walks the referenced drawing): what saves, audits, clones, purges or changes the block must use it,
  // so that nothing of the other drawing is written, owned or changed through the host.
  static KaDbObjectIteratorPtr newEntityListIterator(const KaDbBlockTableRecord* pRecord, bool atBeginning = true,
                                                     bool skipErased = true, bool sorted = false);

  // ---- Save and load conversion ----
  // Older versions keep explodable, scaling (an xrecord) and insert units (extended data) beside the block.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  using KaDbSymbolTableRecordImpl::composeForLoad;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // After a load on worker threads: the block begin's owner, and the name it kept back.
  static void endMTLoading(KaDbObject* pRecord, KaDb::SaveType saveType, KaDb::DwgVersion version);
  void saveBlockTableRecordData(KaDbObject* pRecord);
  void readBlockTableRecordData(KaDbObject* pRecord);
  void setBlockInsertUnits(KaDbObject* pRecord);
  static KaInt16 getBlockInsertUnits(const KaDbObject* pRecord);

  // ---- Extents and state ----
  // 35 when no entity gives extents, or when the block's extents are being computed already (an insert of
  // the block nested in it); options: KaDbBTROptLayersCheck. Relative to the base point.
  static KaResult getGeomExtents(const KaDbBlockTableRecord* pRecord, KaGeExtents3d& extents, unsigned options);
  static KaResult geomExtentsBestFit(const KaDbBlockTableRecord* pRecord, KaGeExtents3d& extents, unsigned options,
                                     const KaGeMatrix3d& xform);
  // The same without the base point taken off: what an insert needs under its own placement.
  static KaResult walkBestFit(const KaDbBlockTableRecord* pRecord, KaGeExtents3d& extents, unsigned options,
                              const KaGeMatrix3d& xform);
  // A representation of a dynamic block answers for its definition.
  bool isAnnotative() const override;
  static bool hasBlockReferenceIds(const KaDbBlockTableRecord* pRecord);

  // ---- Inserts that reference the block ----
  void addReferenceId(const KaDbObjectId& id);
  void removeReferenceId(const KaDbObjectId& id);
  // The check a loaded or audited insert makes of its block's list: false for a null id or a block that is
  // no live block record (an erased block first forgets the insert). Otherwise the insert is listed once:
  // with sorted (or a list kept sorted) the list is put in handle order and kept so. The block may be open
  // for read only; no undo is recorded.
  static bool verifyReferenceId(const KaDbObjectId& blockId, const KaDbObjectId& id, bool sorted);
  void clearReferences()
  {
    m_references.clear();
    dropReferenceIndex();
    m_referencesExpected = 0;
  }
  // After a change of the list other than addReferenceId's: the index is made again from the start when
  // wanted, and the list is looked into by handle again only once it is emptied.
  void dropReferenceIndex()
  {
    m_referenceIndex.clear();
    m_referencesIndexed = 0;
    m_referencesForeign = false;
    m_referencesRising = 0;
  }

  // ---- Cloning and ownership (KaDbBlockTableRecordClone.cpp) ----
  bool mangleName(KaDb::DeepCloneType context, KaDb::DuplicateRecordCloning drc, const KaString& name, int counter,
                  const KaString& prefix) override;
  void mergeXrefTable(KaDbIdPair& pair, KaDbSymbolTable* pTable, KaDbIdMapping& mapping,
                      KaDbSymbolTableRecord* pRecord) override;
  // The entities of the source block mapped onto the kept block's when their classes match in order.
  void mapEntitiesOfKeptRecord(KaDbIdPair& pair, KaDbIdMapping& mapping, KaDbSymbolTableRecord* pRecord) override;
  // The ids the block's inserts (and their owned objects) hold, translated through the mapping.
  static void translateReferences(KaDbBlockTableRecord* pRecord, KaDbIdMapping& mapping);
  // The same with the entities of the two blocks paired by position, up to the first that differ.
  static void translateReferences(KaDbBlockTableRecord* pRecord, KaDbBlockTableRecord* pOther);
  // The moving stage of assumeOwnershipOf; also what the redo of a move runs.
  static void assumeOwnershipOf(KaDbBlockTableRecord* pRecord, const std::vector<KaDbObjectPtr>& entities,
                                const std::vector<KaDbObjectId>& previousOwners, const std::vector<int>& positions,
                                bool hasAttributeDefinitions);
  // Renames a layout's paper-space block (the name with index only), undoably.
  static void renamePaperSpace(KaDbBlockTableRecord* pRecord, const KaString& name);
  // Before a bind changes the entity list: an undo record of the list as it is (when undo is recorded).
  static void writeXrefBindUndo(KaDbBlockTableRecord* pRecord);

  // ---- External references (KaDbBlockTableRecordXref.cpp) ----
  // Links a loaded drawing to the block (null unlinks): origin and insert units follow the drawing, a
  // multi-threaded host passes its mode on; resolved while linked, never unresolved after.
  static void setXRefDatabase(KaDbBlockTableRecord* pRecord, KaDbDatabase* pXrefDb);
  // Loads an external reference never tried (neither unloaded, unresolved, resolved nor marked not found)
  // through the loader the core module installs: the load's result, else eOk.
  static KaResult verifyBlock(KaDbBlockTableRecord* pRecord);
  using XrefLoader = KaResult (*)(KaDbBlockTableRecord* pRecord);
  static void setXrefLoader(XrefLoader pLoader);
  bool isXrefBlock() const { return isFlagSet(kXref) || isFlagSet(kOverlaid); }
  // The external references nested in this one, in the order they were added: a copy out (read), an id
  // added as given (duplicates too), the first equal one taken out, all dropped (each write undoable).
  static void getNestedXrefIds(const KaDbBlockTableRecord* pRecord, KaDbObjectIdArray& ids);
  static void addNestedXrefId(KaDbBlockTableRecord* pRecord, const KaDbObjectId& id);
  static void removeNestedXrefId(KaDbBlockTableRecord* pRecord, const KaDbObjectId& id);
  static void clearNestedXrefIds(KaDbBlockTableRecord* pRecord);

  // Markers, entity list, attribute-definition flag, draw-order entry and anonymous flag.
  void audit(KaDbAuditInfo* pAudit) override;
  // True when the marker was reported.
  bool auditMarker(KaDbObject* pRecord, KaDbAuditInfo* pAudit, bool begin);
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  void ownedIds(KaDbObjectIdArray& owned) const override;
  // Its places are its slots.
  std::ptrdiff_t ownedPlaces() const override;
  std::size_t ownedIdsPiece(KaDbObjectIdArray& owned, std::size_t fromSlot, std::size_t most) const override;
  void setModified(bool modified) override;
  // An entity of the block changed: recorded for the block's indexes while the drawing asks for it.
  void recvPropagateModify(KaDbObject* pObject, const KaDbObject* pSubObject) override;

  // A marker of the block, created and owned by it when missing.
  KaDbObjectPtr openMarker(KaDbBlockTableRecord* pRecord, bool begin, KaDb::OpenMode mode);

  KaUInt16 m_blockFlags = kNeedCorrection;
  KaDbObjectId m_layoutId;
  KaGePoint3d m_origin;
  KaString m_comments;
  KaString m_nameWithIndex;
  KaBinaryData m_preview;
  std::vector<KaDbObjectId> m_references;
  // Stubs of m_references[0, m_referencesIndexed) of this block's database, so that a drawing of many
  // references to one block is not searched once per reference; dropped whenever the list shrinks. An open
  // addressing table (see addReferenceId); empty until the list is long.
  std::vector<const KaDbStub*> m_referenceIndex;
  std::size_t m_referencesIndexed = 0;
  bool m_referencesForeign = false;
  // m_references[0, m_referencesRising) are ids of this block's database in rising handle order. While that is
  // the whole list, an id beyond its last is new without a search: a load adds a drawing's inserts so, and the
  // table above, twice the list's size, is then never made. Reset wherever the table is dropped.
  std::size_t m_referencesRising = 0;
  // Where the rising list's search looks first: just past the last id it found, where a walk in handle order
  // (the audit's) finds the next one. A guess only, checked before it is taken.
  std::size_t m_referenceHint = 0;
  // The references the file listed, rebuilt as the load adds them: their room is taken at the first, not doubled
  // up to them (each step's array was left in the heap at the load's peak), and not while the read still runs.
  std::size_t m_referencesExpected = 0;
  KaDbObjectId m_blockBeginId;
  KaDbObjectId m_blockEndId;
  // The external-reference path, entered in the drawing's file list for an external reference.
  KaDb::FileDependency m_xrefPath{KaString(L"Acad:XRef")};
  std::vector<KaDbObjectId> m_nestedXrefs;
  // The loaded drawing of an external reference; only the in-process copy filer hands its address over.
  KaDbDatabase* m_pXrefDatabase = nullptr;
  // Keeps m_pXrefDatabase alive while the record links it.
  KaRxObjectPtr m_xrefHold;
  // Drawings the external reference linked before: kept for undo, and so that loading an unchanged file
  // again takes its drawing instead of reading it. The size and the CRC-32 of its first 1024 bytes (0 for
  // a shorter file) tell a file unchanged.
  struct SavedXref
  {
    KaRxObjectPtr pDb;
    KaString path;
    KaInt64 size = 0;
    KaUInt64 crc = 0;
  };
  std::vector<SavedXref> m_savedXrefs;
  KaUInt32 m_xrefCount = 0;
  KaInt16 m_insertUnits = 0;
  KaUInt8 m_blockScaling = 0;
  KaUInt8 m_explodable = 1;
  KaUInt8 m_referencesSorted = 0;
  // DXF reading: the block's own marker was read.
  bool m_dxfInBlockData = false;
  // The entities changed since the last index update, kept for the block's indexes by the selection
  // subsystem above (its own type, lives as long as the record).
  std::shared_ptr<void> m_changes;
};

#endif
