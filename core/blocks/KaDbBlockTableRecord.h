#ifndef KA_DB_BLOCK_TABLE_RECORD_H
#define KA_DB_BLOCK_TABLE_RECORD_H

#include "KaBinaryData.h"
#include "KaDbFixedClassMembers.h"
#include "KaDbObjectIterator.h"
#include "KaDbSymbolTableRecord.h"
#include "KaGePoint3d.h"

class KaDbBlockTableRecordImpl;
class KaDbSortentsTable;
class KaGeExtents3d;
class KaGeMatrix3d;

// A block: the model space, a layout's paper space, a named or anonymous block or an external reference.
// It owns its entities (in list order), its BLOCK and ENDBLK markers and the block's own data; the block
// references that insert it keep themselves in its list of referencing inserts.
class KA_EXPORT KaDbBlockTableRecord : public KaDbSymbolTableRecord
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbBlockTableRecord);

  enum XrefStatus
  {
    kXrfNotAnXref = 0,
    kXrfResolved = 1,
    kXrfUnloaded = 2,
    kXrfUnreferenced = 3,
    kXrfFileNotFound = 4,
    kXrfUnresolved = 5,
  };

  enum BlockScaling : KaUInt8
  {
    kAny = 0,
    kUniform = 1,
  };

  KaDbBlockTableRecord();

  KaGePoint3d origin() const;
  void setOrigin(const KaGePoint3d& origin);
  KaString comments() const;
  void setComments(const KaString& comments);
  KaDbObjectId getLayoutId() const;
  void setLayoutId(const KaDbObjectId& id);
  bool isLayout() const { return !getLayoutId().isNull(); }
  KaInt16 blockInsertUnits() const;
  void setBlockInsertUnits(KaInt16 units);
  bool explodable() const;
  void setExplodable(bool on);
  BlockScaling blockScaling() const;
  void setBlockScaling(BlockScaling scaling);
  bool hasPreviewIcon() const;
  void getPreviewIcon(KaBinaryData& data) const;
  void setPreviewIcon(const KaBinaryData& data);
  bool hasAttributeDefinitions() const;
  bool isAnonymous() const;
  bool isFromExternalReference() const;
  bool isFromOverlayReference() const;
  void setIsFromOverlayReference(bool on);
  bool isUnloaded() const;
  void setIsUnloaded(bool on);
  XrefStatus xrefStatus() const;
  // The loaded drawing of an external reference, or null; nothing is loaded here.
  KaDbDatabase* xrefDatabase(bool includeUnresolved = false) const;
  KaString pathName() const;
  void setPathName(const KaString& path);

  // The entity's id; the block owns it from now on (25 for an object that is no entity of a kind a block
  // holds, 31 for an entity another owner has).
  KaDbObjectId appendKaDbEntity(KaDbObject* pEntity);
  // A started walk over the entities; sorted walks follow the block's draw order when it has one.
  KaDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true, bool sorted = false) const;
  // The block's draw-order table, kept in its extension dictionary under "ACAD_SORTENTS"; made there when
  // asked to (null otherwise).
  KaSmartPtr<KaDbSortentsTable> getSortentsTable(KaDb::OpenMode mode = KaDb::kForRead, bool createIfNotFound = false);
  // The block's markers, created when missing (null for a block in no database).
  KaDbObjectPtr openBlockBegin(KaDb::OpenMode mode = KaDb::kForRead);
  KaDbObjectPtr openBlockEnd(KaDb::OpenMode mode = KaDb::kForRead);
  // The box of the entities relative to the base point; 35 when none has extents.
  KaResult getGeomExtents(KaGeExtents3d& extents) const;
  KaResult geomExtentsBestFit(KaGeExtents3d& extents, const KaGeMatrix3d& xform) const;
  // The annotative entities and inserts of annotative blocks in the block, counted; unless only counting,
  // inserts are exploded into their owner and erased and entities made plain through their annotative
  // extension. The first refusal is the answer (what refused is left as it was).
  KaResult postProcessAnnotativeBTR(int& count, bool countOnly = false, bool unused = true);
  // The current annotation scale for every insert of the block (waits for the object context manager).
  void addAnnoScalestoBlkRefs(bool scale = false);
  // The block references that insert the block (those of the drawing's file, once it is loaded).
  void getBlockReferenceIds(KaDbObjectIdArray& ids, bool directOnly = true, bool forceValidity = false) const;
  void getErasedBlockReferenceIds(KaDbObjectIdArray& ids) const;

  // ---- Drawing (KaDbBlockTableRecordDraw.cpp) ----
  // The block draws itself: its entities, in the order its draw-order table gives.
  KaGiDrawable* drawable() override { return this; }
  unsigned setAttributes(KaGiDrawableTraits* pTraits) const override;
  bool worldDraw(KaGiWorldDraw* pWd) const override;
  void viewportDraw(KaGiViewportDraw* pVd) const override;

  // ---- Ownership, partial undo and cloning (KaDbBlockTableRecordClone.cpp) ----
  // Moves the entities of other blocks of the drawing here, in order, as one undoable step: 74 for a
  // block in no database; 101, 62, 122, 40, 25 or 131 for the first id that cannot move, before
  // anything moved.
  virtual KaResult assumeOwnershipOf(const KaDbObjectIdArray& entitiesToMove);
  void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass) override;
  // A named block the destination already has (or an external reference) maps onto it instead.
  KaSmartPtr<KaDbObject> subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner, bool isPrimary) const override;
  // The inserts referencing each record stay with its id.
  void subSwapIdWith(const KaDbObjectId& otherId, bool swapXData, bool swapExtDict) override;
  // The layouts' blocks keep their identity (103); a replacing block's name is checked against the table (103,
  // or the duplicate-name error) and takes the inserts that referenced this one.
  void subHandOverTo(KaDbObject* pNewObject) override;
  // The entity list becomes a copy of the source's.
  void copyFrom(const KaRxObject* pSource) override;

  KaResult subClose() override;
  KaResult subErase(bool erasing) override;
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
  // R12 has no block records: its blocks carry their data in their BLOCK markers.
  void dxfOutFields_R12(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbBlockTableRecord(KaDbBlockTableRecordImpl* pImpl);
  // An object's flags with the mark of one that draws other drawables.
  virtual unsigned subSetAttributes(KaGiDrawableTraits* pTraits) const;
  // Each entity through the draw's geometry; nothing while the block is already being drawn further up.
  virtual bool subWorldDraw(KaGiWorldDraw* pWd) const;
  // The entities drew themselves for every view.
  virtual void subViewportDraw(KaGiViewportDraw* pVd) const;
};

using KaDbBlockTableRecordPtr = KaSmartPtr<KaDbBlockTableRecord>;

// A dynamic block definition: "ACAD_ENHANCEDBLOCK" in its extension dictionary and its true name kept.
KA_EXPORT bool kadbIsBlockDynamic(const KaDbObject* pObject);
// The anonymous representations of a dynamic block, in table order.
KA_EXPORT void kadbGetAnonymousBlockIds(const KaDbObjectId& blockId, KaDbObjectIdArray& ids);
// Takes an entity out of a block that is in no database, dropping the block's hold on it; false for a block
// in a database (nothing changes) or an entity the block does not hold.
KA_EXPORT bool kadbRemoveNDBROEntity(KaDbBlockTableRecord* pRecord, KaDbObject* pEntity);

#endif
