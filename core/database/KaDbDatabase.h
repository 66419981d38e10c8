#ifndef KA_DB_DATABASE_H
#define KA_DB_DATABASE_H

#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaCmColor.h"
#include "KaDbDate.h"
#include "KaDbHeaderTypes.h"
#include "KaDbHeaderVariables.h"
#include "KaDbObject.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"
#include "KaSharedPtr.h"

#include "KaDimensionVariables.inc"

class KaDbAppInfoRecordSet;
class KaDbAuditInfo;
class KaHandleTree;
class KaDbDatabaseImpl;
class KaDbDatabaseReactor;
class KaDbDictionary;
class KaDbDictionaryVar;
class KaDbIdMapping;
class KaGeMatrix3d;
class KaDbObjectIdGraph;
class KaStreamBuf;
struct KaSecurityParams;
class KaDbHostAppServices;
class KaDbUndoFiler;
class KaDbTransactionReactor;
class KaDbUnitsFormatter;
class KaResBuf;
class KaFileDependencyManager;

using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;

// The drawing database: the object database of one drawing and the root every object hangs from.
class KA_EXPORT KaDbDatabase : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDatabase);

  KaDbDatabase();
  ~KaDbDatabase() override;

  void addRef() override;
  void release() override;

  KaDbHostAppServices* appServices() const;
  // Gives an empty database the objects every drawing has, in the order that decides their handles: all
  // of them for a new drawing (0 imperial, else metric), while a file loads only the containers and what
  // such a file does not bring. KaError eNotApplicable once it has a block table.
  void initialize(KaDb::MeasurementValue measurement = KaDb::kEnglish);
  // Adds the registered application; false when a record of that name is there already.
  bool newRegApp(const KaString& name);
  // The undo filer while the database records undo; null otherwise.
  KaDbUndoFiler* undoFiler();

  // Begins a top-level undo step (nothing inside a transaction).
  void startUndoRecord();
  // Undoes the newest step; its replay records into the redo filer. 291 when there is nothing to undo.
  void undo();
  bool hasUndo() const;
  // Replays the newest undone step; nothing when there is none.
  void redo();
  bool hasRedo() const;
  // Undoes steps back to and including the newest mark; nothing inside a transaction.
  void undoBack();
  void clearUndo();
  // Empties the redo filer, which stays attached.
  void clearRedo();
  void setUndoMark();
  bool hasUndoMark() const;
  int getUNDOMARKS() const;
  // Opens (begin) or closes an undo group: a closed group is undone as one step. Groups do not nest.
  void blockUndoRecording(bool begin);
  bool isUndoBlockStarted() const;
  void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass) override;

  // Nested transactions: each level begins an undo step, so aborting a level undoes back to it.
  // Objects changed inside stay open until the outermost level ends or aborts.
  virtual void startTransaction();
  // Announces the changes of the objects held by the transaction now; false when there was nothing.
  virtual bool flushAllTransactedChanges();
  virtual int endTransaction();
  virtual int abortTransaction();
  virtual int numActiveTransactions();
  virtual void addTransactionReactor(KaDbTransactionReactor* pReactor);
  virtual void removeTransactionReactor(KaDbTransactionReactor* pReactor);
  void enableGraphicsFlush(bool enable);
  // Tells the graphics model about transaction objects whose graphics changed.
  void flushGraphics();

  // Object paging: false when the host supplies no page controller.
  bool pageObjects();
  bool enqueuePaging(const KaDbObjectId& id);

  void addReactor(KaDbDatabaseReactor* pReactor) const;
  void removeReactor(KaDbDatabaseReactor* pReactor) const;

  // Adds an object under an owner with a handle (the next free one when null); the null id when
  // the object is null or already resident here; 40 when it belongs to another database.
  KaDbObjectId addKaDbObject(KaDbObject* pObject, const KaDbObjectId& ownerId = KaDbObjectId::kNull,
                             const KaDbHandle& handle = KaDbHandle());
  // The id of a handle; with create, a new stub for a handle not known yet (5 for the null handle).
  KaDbObjectId getKaDbObjectId(const KaDbHandle& handle, bool createIfNotFound = false, KaUInt32 xRefId = 0);

  KaDbHandle handseed() const;
  KaUInt64 approxNumObjects() const;
  KaDb::MultiThreadedMode multiThreadedMode() const;
  bool isMultiThreadedMode() const { return multiThreadedMode() != KaDb::kSTMode; }
  // Mode 2 nests: each entry needs its leave. Entering it reads the whole drawing in first.
  virtual void setMultiThreadedMode(KaDb::MultiThreadedMode mode);
  // True while a save converts objects to an older format.
  bool isDatabaseConverting() const;
  bool isDatabaseLoading() const;
  virtual bool usingCoreOnly() const { return false; }

  KaDb::DwgVersion version(KaDb::MaintReleaseVer* pMaintVer = nullptr) const;
  KaDb::DwgVersion originalFileVersion(KaDb::MaintReleaseVer* pMaintVer = nullptr) const;
  int originalFileType() const;
  int numberOfSaves() const;
  bool isEMR() const;

  static KaString classDxfName(const KaRxClass* pClass);

  // ---- Standard object ids ----
  // The tables and the named-objects dictionary as the record holds them.
  KaDbObjectId getBlockTableId() const;
  KaDbObjectId getDimStyleTableId() const;
  KaDbObjectId getLayerTableId() const;
  KaDbObjectId getLinetypeTableId() const;
  KaDbObjectId getTextStyleTableId() const;
  KaDbObjectId getUCSTableId() const;
  KaDbObjectId getViewTableId() const;
  KaDbObjectId getViewportTableId() const;
  KaDbObjectId getRegAppTableId() const;
  KaDbObjectId getNamedObjectsDictionaryId() const;
  KaDbObjectId xrefBlockId() const;
  // For a drawing loaded for an external reference: takes its symbols' mapping into the host down (its
  // records get their own names back and the host stops listing them) and puts it up again. Both leave
  // an undo record in this drawing; 122 (thrown) when the mapping cannot be put up (no linking block).
  void restoreOriginalXrefSymbols();
  void restoreForwardingXrefSymbols();
  // The indexing-mode bits (0 in a new drawing; bit 2 records changes for the blocks' indexes), stored as
  // given, without validation, notification or undo.
  int indexingMode() const;
  void setIndexingMode(int mode);

  // Standard records, cached; a null or erased cache is looked up again in its table.
  KaDbObjectId getModelSpaceId();
  KaDbObjectId getPaperSpaceId();
  KaDbObjectId getLayerZeroId();
  KaDbObjectId getLayerDefpointsId(bool createIfNotFound = false);
  // Type 0: "*ZUZO_SYSTEM_LIGHTS", 1: "*ZUZO_CONSTRAINTS"; 5 for any other type.
  KaDbObjectId getLayerZuzoId(int type, bool createIfNotFound = false);
  KaDbObjectId getRegAppAcadId();
  KaDbObjectId getLinetypeContinuousId();
  KaDbObjectId getLinetypeByLayerId();
  KaDbObjectId getLinetypeByBlockId();
  KaDbObjectId byLayerMaterialId();
  KaDbObjectId byBlockMaterialId();
  KaDbObjectId globalMaterialId();
  // The first live record of the table, null for an empty table.
  KaDbObjectId getTextStyleStandardId() const;
  KaDbObjectId getDimStyleStandardId() const;

  // Standard entries of the named-objects dictionary, cached; with create, a missing one is made.
  KaDbObjectId getGroupDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getMLStyleDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getLayoutDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getPlotSettingsDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getColorDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getTableStyleDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getMLeaderStyleDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getDetailViewStyleDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getSectionViewStyleDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getMaterialDictionaryId(bool createIfNotFound = true);
  KaDbObjectId getVisualStyleDictionaryId(bool createIfNotFound = true);
  // With create, an empty dictionary (or an entry that is none) is replaced by one of the default scales.
  KaDbObjectId getScaleListDictionaryId(bool createIfNotFound = true);
  // A dictionary with default holding the placeholder "Normal" as its default; null without a
  // named-objects dictionary.
  KaDbObjectId getPlotStyleNameDictionaryId(bool createIfNotFound = true);
  // Always made when missing; null without a named-objects dictionary.
  KaDbObjectId getPointCloudDictionaryId();
  // Entries never made here: null when absent.
  KaDbObjectId getSectionManager() const;
  KaDbObjectId dataLinkDictionaryId() const;
  // Opened in the mode; opening for write makes a missing one (its elements hard-owned).
  KaSmartPtr<KaDbDictionary> dataLinkDictionary(KaDb::OpenMode mode);

  // EXTMIN/EXTMAX and PEXTMIN/PEXTMAX from the extents of model and paper space.
  void updateExt(bool bestFit = false);
  // The orthographic UCS origins by view (1 top ... 6 right); 5 for any other view.
  KaGePoint3d getUCSBASEORG(KaDb::OrthographicView view) const;
  void setUCSBASEORG(KaDb::OrthographicView view, const KaGePoint3d& origin);
  KaGePoint3d getPUCSBASEORG(KaDb::OrthographicView view) const;
  void setPUCSBASEORG(KaDb::OrthographicView view, const KaGePoint3d& origin);
  // Current styles. The table and multileader styles make sure their default style exists first.
  KaDbObjectId tablestyle();
  void setTablestyle(const KaDbObjectId& id);
  KaDbObjectId mleaderstyle();
  // The CMLEADERSTYLE change alone (checked, announced and recorded even when equal), without the
  // MLEADERSCALE that setCMLEADERSTYLE then takes from the style: 0 for an annotative one, else its scale.
  void setMLeaderstyle(const KaDbObjectId& id);
  KaDbObjectId detailViewStyle() const;
  void setDetailViewStyle(const KaDbObjectId& id);
  KaDbObjectId sectionViewStyle() const;
  void setSectionViewStyle(const KaDbObjectId& id);
  // The standard lineweight nearest to a value in hundredths of a millimetre (0 and 211 at the ends).
  static KaDb::LineWeight getNearestLineWeight(int weight);
  // A standard lineweight, or by layer, by block or default.
  static bool isValidLineWeight(int weight);
  // The audit's repair of a missing standard linetype: reported through the audit context when there is
  // one; with the fix flag the linetype is made and its id returned, otherwise the null id.
  static KaDbObjectId missingLineType(KaDbAuditInfo* pAuditInfo, bool fix, KaDbHostAppServices* pHostApp,
                                      KaDbObject* pLinetypeTable, const KaString& name, const KaString& comment);

  // Reading and writing go to the file module "XV_DbIO", loaded by name when needed; its errors pass
  // through and a failed read leaves a partly loaded database for the caller to release.
  void readFile(KaStreamBuf* pStream, bool partialLoad = false, KaDbAuditInfo* pAuditInfo = nullptr,
                const KaString& password = KaString(), bool allowCPConversion = false);
  void writeFile(KaStreamBuf* pStream, KaDb::SaveType saveType, KaDb::DwgVersion version,
                 bool saveThumbnail = true, int dxfPrecision = 16);
  // Writes the drawing as a version 33 DWG, back into the pages of the file it was read from when
  // IncSaveNamespace::isIncrementalSave allows it. The save flags of the implementation are set only
  // while the file module writes, and cleared also when it fails.
  void save(KaStreamBuf* pStream, bool saveThumbnail = true);
  // Saves into the drawing's own file, which must exist (nothing is ever created) and already be a
  // DWG file; the path must be the drawing's file name. Nothing is written when a check fails.
  void save(const KaString& path, bool saveThumbnail = true);
  // Finishes reading what a partial load left in the file; nothing when no file is attached.
  void closeInput();
  // Audits the whole drawing through the entity module "XV_DbEntities"; 20 for a null context.
  void auditDatabase(KaDbAuditInfo* pAuditInfo);
  // The audit context of a recovering read while it runs, else null.
  KaDbAuditInfo* auditInfo() const;
  void audit(KaDbAuditInfo* pAuditInfo) { auditDatabase(pAuditInfo); }

  // The header section, through the host services' header filer.
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;

  // ---- Dimension variables ----
  // One getter and setter per variable (dimadec / setDimadec ... dimaltmzs / setDimaltmzs). A setter
  // checks the value (KaError_InvalidSysvarValue, also while undoing), does nothing for the stored
  // value, else records the old value for undo, announces the change, stores it and announces it done.
#define KA_DB_DECLARE_DIMENSION_ACCESSORS(Name, name, Type, ...) \
  virtual Type name() const;                                    \
  virtual void set##Name(Type value);
  KA_DIMENSION_VARIABLES(KA_DB_DECLARE_DIMENSION_ACCESSORS)
#undef KA_DB_DECLARE_DIMENSION_ACCESSORS
  // ---- Header variables ----
  // One getter per header variable (getLUNITS ... getMATERIALFBX): the stored value. One setter per
  // variable the database sets (setLUNITS ...): it checks the value (KaError_InvalidSysvarValue, not while
  // an undo is replayed), does nothing for the stored value, else announces the change, records the old
  // value for undo, stores it and announces it done. A few setters wait for their subsystem (result 3).
#define KA_DB_DECLARE_HEADER_ACCESSORS(Name, Type, Imperial, Metric, Setter, ...) \
  virtual Type get##Name() const;                                                \
  KA_HV_IF_SETTER(Setter)(virtual void set##Name(Type value);)
  KA_DB_HEADER_VARIABLES(KA_DB_DECLARE_HEADER_ACCESSORS)
#undef KA_DB_DECLARE_HEADER_ACCESSORS

  // The creation and last-update times in local time (a time the local clock cannot show stays universal).
  KaDbDate getTDCREATE() const;
  KaDbDate getTDUPDATE() const;
  // A new drawing's times: created now (universal time), updated 1 ms later, the editing time and the
  // user timer at 1 ms; raw stores, heard of by no one.
  void resetTimes();
  // Whether the current dimension style is annotative, and the identifier of the drawing's geographic
  // coordinate system (empty without one): as the variables DIMANNO and CGEOCS read.
  bool getDIMANNO() const;
  KaString getCGEOCS() const;
  // The current layout: model space's when TILEMODE is on, else the paper-space block's; null when none.
  KaDbObjectId currentLayoutId() const;
  // The active viewport: model space's active viewport record when TILEMODE is on, else the current
  // layout's active viewport. Open failures throw.
  KaDbObjectId activeViewportId() const;
  // Sets the active viewport's UCS (opened for write; failures throw), keeping whether that viewport saves
  // its own UCS; the header's UCS variables follow through the viewport.
  void setCurrentUCS(KaDb::OrthographicView view);
  void setCurrentUCS(const KaDbObjectId& ucsId);
  void setCurrentUCS(const KaGePoint3d& origin, const KaGeVector3d& xAxis, const KaGeVector3d& yAxis);

  // ---- System variables by name ----
  // Through the process's system-variable dictionary (any letter case). Unknown name: KaError 5; a
  // read-only variable set: KaError 4; a null value: KaError 5; no dictionary (before the core starts
  // or after it stopped): KaError 255. The entry's errors (conversion, validation) pass through unchanged.
  KaSmartPtr<KaResBuf> getSysVar(const KaString& name) const;
  void setSysVar(const KaString& name, const KaResBuf* pValue);

  // The legacy DIMFIT and DIMUNIT, converted from and to their replacements; raw stores, with no
  // check, undo record or notification.
  int dimfit() const;
  void setDimfit(int value);
  int dimunit() const;
  void setDimunit(int value);

  KaString getFilename() const;
  void setFilename(const KaString& fileName);
  KaString originalFilename() const;
  void setSecurityParams(const KaSecurityParams& params, bool unused = true);
  // True when the drawing is protected: flags set and a password given.
  bool securityParams(KaSecurityParams& params) const;
  // A file module's controller is attached while the drawing is read object by object.
  bool isPerObjectConverting() const;
  // Asks the attached controller; false without one.
  bool isPartiallyOpened() const;
  // Adds the linetypes of a linetype file whose names match the wildcard pattern ltName; duplicate mode 1
  // keeps a linetype of that name, 2 replaces its definition, others fail with 104. 156 when no definition
  // matched or a pattern line is not valid (the linetypes before it stay).
  void loadLineTypeFile(const KaString& ltName, const KaString& fileName, int duplicateLoading = 0,
                        int encoding = 0);

  // ---- Purge ----
  // Each walks every object reachable from the header (which needs the host's header filer: 20
  // without one) and leaves the database's marks as they were.
  // Keeps, in their order, the ids nothing refers to by a hard pointer or hard ownership; null ids and
  // ids of another database go. An empty array is left alone.
  void purge(KaDbObjectIdArray& ids);
  // Keeps the nodes nothing outside the graph needs: a node referred to from outside goes, and so does
  // every node it refers to by a hard pointer or hard ownership, through any number of nodes. Nodes
  // that stand for no object of this database go too. 63 for a node that is no KaDbObjectIdGraphNode.
  void purge(KaDbObjectIdGraph& graph);
  // Adds to counter i the hard pointers and hard ownerships that reach id i (erased ids are not
  // counted; an id given twice counts into the later counter). Nothing without counters.
  void countHardReferences(const KaDbObjectIdArray& ids, KaUInt32* pCounts);

  // ---- Layouts ----
  // Answered by the host's layout manager (the plain manager's answers without host services).
  // By name: 228 ("Setting active Layout failed") when no layout has it.
  virtual void setCurrentLayout(const KaString& name);
  virtual void setCurrentLayout(const KaDbObjectId& layoutId);
  // The name of the active layout, or with allowModel false of the paper-space block's layout; empty when none.
  virtual KaString findActiveLayout(bool allowModel);
  // The model-space block when TILEMODE is on, else the paper-space block.
  virtual KaDbObjectId getActiveLayoutBTRId();
  // The block new entities go to: the active layout's, but model space while a floating viewport of
  // paper space is active (CVPORT above 1).
  virtual KaDbObjectId currentSpaceId();
  virtual KaDbObjectId findLayoutNamed(const KaString& name);
  virtual void deleteLayout(const KaString& name);
  // A new layout with a new paper-space block (its id through pBlockId).
  virtual KaDbObjectId createLayout(const KaString& name, KaDbObjectId* pBlockId = nullptr);
  virtual int countLayouts();
  virtual void renameLayout(const KaString& oldName, const KaString& newName);

  // The manager of the outside files the drawing names (fonts, references), kept for the drawing's life;
  // null while the core module has not installed its factory.
  KaSmartPtr<KaFileDependencyManager> fileDependencyManager() const;

  // ---- Copying between drawings ----
  // Copies the objects (with what they own) under the owner, both of this drawing, through the caller's
  // mapping. 188 for a null owner, 40 for an owner or a started mapping of another drawing, 63 for a mapping
  // that is no KaDbIdMappingImpl. With deferXlation the copies keep source references until a later call.
  void deepCloneObjects(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, KaDbIdMapping& mapping,
                        bool deferXlation = false);
  // Copies the objects (with what they own or need) of the mapping's source, or of the first id's drawing,
  // under an owner of another drawing. As deepCloneObjects, and 122 without a destination, 5 for a
  // duplicate-record rule other than ignore, replace, mangle or unmangle. An empty list on a fresh mapping
  // does nothing.
  void wblockCloneObjects(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, KaDbIdMapping& mapping,
                          KaDb::DuplicateRecordCloning drc, bool deferXlation = false);
  // Ends a started copy left deferred, without translating: its destination's transaction is aborted.
  void abortDeepClone(KaDbIdMapping& mapping);
  // The whole drawing, one block (as the new drawing's model space, or paper space for a layout block), or
  // the listed objects with a base point, as a new drawing.
  KaSmartPtr<KaDbDatabase> wblock();
  KaSmartPtr<KaDbDatabase> wblock(const KaDbObjectId& blockId);
  KaSmartPtr<KaDbDatabase> wblock(const KaDbObjectIdArray& ids, const KaGePoint3d& basePoint);
  // The listed objects into the model space of an existing drawing.
  void wblock(KaDbDatabase* pDest, const KaDbObjectIdArray& ids, const KaGePoint3d& basePoint,
              KaDb::DuplicateRecordCloning drc);
  // The source's model space (or its named block) as a block of this drawing, a new one or the redefinition
  // of one of that name; 122 for a null source, 64 for a source block not found, 108 when the source
  // defines a block of the new block's name itself.
  KaDbObjectId insert(const KaString& blockName, KaDbDatabase* pSource, bool preserveSource = true);
  KaDbObjectId insert(const KaString& sourceBlockName, const KaString& blockName, KaDbDatabase* pSource,
                      bool preserveSource = true);
  // The source's model space into this drawing's model space (paper space when the paper-space viewport is
  // active), transformed when the matrix is scaled-orthogonal.
  void insert(const KaGeMatrix3d& xform, KaDbDatabase* pSource, bool preserveSource = true);

  // ---- Units formatter ----
  // The drawing's own formatter, bound to this database for its whole life.
  KaDbUnitsFormatter& formatter();

  // Record sets over the application-information blocks read from the file; null when there were none.
  KaSharedPtr<KaDbAppInfoRecordSet> getAppInfo() const;
  KaSharedPtr<KaDbAppInfoRecordSet> getAppInfoHistory() const;

private:
  friend class KaDbDatabaseImpl;
  KaDbDatabaseImpl* m_pDbImpl;
};

using KaDbDatabasePtr = KaSmartPtr<KaDbDatabase>;

// The drawing variable of that name in "AcDbVariableDictionary", opened in the mode; opening for write
// makes the variable (and the variable dictionary) when missing. Null for a missing one read.
KA_EXPORT KaSmartPtr<KaDbDictionaryVar> kaDbGetDictionaryVar(KaDbDatabase* pDb, const KaString& name,
                                                             KaDb::OpenMode mode = KaDb::kForRead);
// Raw header stores for the loaders and undo: no check, no undo record, no notification.
KA_EXPORT void kaDbSetDWGCODEPAGE(KaDbDatabase* pDb, KaCodePageId value);
KA_EXPORT void kaDbSetTDUCREATE(KaDbDatabase* pDb, const KaDbDate& value);
KA_EXPORT void kaDbSetTDUUPDATE(KaDbDatabase* pDb, const KaDbDate& value);
KA_EXPORT void kaDbSetTDINDWG(KaDbDatabase* pDb, const KaDbDate& value);
KA_EXPORT void kaDbSetTDUSRTIMER(KaDbDatabase* pDb, const KaDbDate& value);
KA_EXPORT void kaDbSetPSTYLEMODE(KaDbDatabase* pDb, bool value);
KA_EXPORT void kaDbSetUCSORG(KaDbDatabase* pDb, const KaGePoint3d& value);
KA_EXPORT void kaDbSetUCSXDIR(KaDbDatabase* pDb, const KaGeVector3d& value);
KA_EXPORT void kaDbSetUCSYDIR(KaDbDatabase* pDb, const KaGeVector3d& value);
KA_EXPORT void kaDbSetPUCSORG(KaDbDatabase* pDb, const KaGePoint3d& value);
KA_EXPORT void kaDbSetPUCSXDIR(KaDbDatabase* pDb, const KaGeVector3d& value);
KA_EXPORT void kaDbSetPUCSYDIR(KaDbDatabase* pDb, const KaGeVector3d& value);

class KaProxyClass;

// Begins a step that holds an undo mark.
KA_EXPORT void kadbWriteUndoMark(KaDbDatabase* pDb);
// Silences the database reactors' undo and opened-for-modify notifications; answers the old setting.
KA_EXPORT bool kadbSetDbNotificationSuppression(KaDbDatabase* pDb, bool suppress);

// Binds an object read from a file to the stub of its handle (the next free handle when null).
KA_EXPORT void kaDbMakeDBR(KaDbDatabase* pDb, KaDbObject* pObject, KaDbHandle& handle);
// Makes sure the object's class is in the drawing's class list; 290 for the bare object and entity classes.
KA_EXPORT void kaDbTrackClass(KaDbDatabase* pDb, const KaDbObject* pObject);
// Places a class read from a file at its number (500 and up), padding the numbers below it.
KA_EXPORT void kaDbAppendClass(KaDbDatabase* pDb, int classNumber, KaProxyClass* pClass);
// Adds a class, or moves it to the end.
KA_EXPORT void kaDbAppendClass(KaDbDatabase* pDb, const KaRxClass* pClass, bool moveToEnd);
KA_EXPORT KaSmartPtr<KaRxClass> kaDbGetClassAt(KaDbDatabase* pDb, const KaString& className);
KA_EXPORT void kaDbRemoveAllClasses(KaDbDatabase* pDb);
// The highest class number a file may name: beyond it the class list would grow without bound.
constexpr int kKaDbMaxClassNumber = 32767;

// The database's handle tree: every stub of the drawing by handle.
KA_EXPORT KaHandleTree* kadbGetHandleTree(const KaDbDatabase* pDb);

// Saved-by product and drawing-class queries.
class KaRxDictionaryIterator;
// "Zev SDK 26.10.0.0" when one of the maker's programs saved the file, else empty.
KA_EXPORT KaString kaFileWasSavedByZevSoftware(KaDbDatabase* pDb);
// The strings of the product that saved the drawing before, from the group-300 items of the xrecord
// "ACAD_CIP_PREVIOUS_PRODUCT_INFO" in the named-objects dictionary; empty strings when it is missing
// or malformed. The out strings may be null.
KA_EXPORT KaString kaPreviousProductInfo(KaDbDatabase* pDb, KaString* pSecond = nullptr, KaString* pThird = nullptr);
// The drawing's own classes (numbered from 500) in the order they were added.
KA_EXPORT KaSmartPtr<KaRxDictionaryIterator> kaDbGetDrawingClasses(KaDbDatabase* pDb);

#endif
