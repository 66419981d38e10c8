#ifndef KA_DB_DATABASE_IMPL_H
#define KA_DB_DATABASE_IMPL_H

#include "KaDbAppInfoDataStructure.h"
#include "KaDbAppInfoHistoryDataStructure.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseSummaryInfo.h"
#include "KaDbHeaderVariables.h"
#include "KaDimensionInfo.h"
#include "KaFileDependencyManager.h"

#include "KaDwgWatermark.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectIterator.h"
#include "KaDbRecomposeSet.h"
#include "KaDsRecordsSet.h"
#include "KaHandleTree.h"
#include "KaMemoryAllocator.h"
#include "KaMutex.h"
#include "KaMutexPool.h"
#include "KaRefCounter.h"
#include "KaRxClassesDictionaryImpl.h"
#include "KaSecurityParams.h"
#include "KaSharedPtr.h"
#include "KaStaticRxObject.h"
#include "KaDbUnitsFormatterImpl.h"

#include <atomic>
#include <deque>
#include <memory>
#include <shared_mutex>
#include <vector>

class KaDbAuditInfo;
class KaDbIdMapping;
class KaDbConversionMeter;
class KaDbDatabase;
class KaDbDatabaseReactor;
class KaDbDwgFiler;
class KaDbHostAppServices;
struct KaDbHeaderLoadInfo;
class KaDbPager;
class KaDbTransactionReactor;
class KaDbUndoFiler;
class KaDwgR18IncrementalInfo;
class KaDbChangesFlusher;

// Bits of the database's state word.
enum KaDbDatabaseStateFlags : KaUInt32
{
  kDbPerformingUndo = 0x1,
  kDbUndoFilerEnabled = 0x2,
  kDbUndoOutputForced = 0x4,
  kDbUndoBlockStarted = 0x8,
  kDbRetainOriginalThumbnail = 0x10,
  kDbUndoToMark = 0x20,
  kDbDwgCheckPassed = 0x40,
  kDbUndoingBlock = 0x80,
  kDbAssocDependencyNotificationDisabled = 0x100,
  kDbIsXref = 0x200,
};

// Everything a drawing holds besides its objects; the database's own object record.
class KA_EXPORT KaDbDatabaseImpl : public KaDbObjectImpl, public KaDbHeaderVariables
{
public:
  KaDbDatabaseImpl();
  ~KaDbDatabaseImpl() override;

  static KaDbDatabaseImpl* getImpl(const KaDbDatabase* pDb) { return pDb ? pDb->m_pDbImpl : nullptr; }

  // State word.
  // One atomic read-modify-write per change: a bit set from one thread never undoes another's.
  bool isStateSet(KaUInt32 bit) const { return (m_stateFlags.load(std::memory_order_acquire) & bit) != 0; }
  void setState(KaUInt32 bit, bool on)
  {
    if (on)
      m_stateFlags.fetch_or(bit, std::memory_order_acq_rel);
    else
      m_stateFlags.fetch_and(~bit, std::memory_order_acq_rel);
  }
  bool isUndoFilerEnabled() const { return isStateSet(kDbUndoFilerEnabled); }
  // Marks a drawing read for an external reference of another drawing.
  void setIsXref(bool on) { setState(kDbIsXref, on); }
  bool isXref() const { return isStateSet(kDbIsXref); }
  void setUndoFilerEnabled(bool on) { setState(kDbUndoFilerEnabled, on); }
  bool isPerformingDbUndo() const { return isStateSet(kDbPerformingUndo); }
  void setPerformingDbUndo(bool on) { setState(kDbPerformingUndo, on); }
  bool isUndoOutputForced() const { return isStateSet(kDbUndoOutputForced); }
  void forceUndoOutput(bool on) { setState(kDbUndoOutputForced, on); }
  bool isUndoBlockStarted() const { return isStateSet(kDbUndoBlockStarted); }
  void setUndoBlockStarted(bool on) { setState(kDbUndoBlockStarted, on); }
  bool undoToMark() const { return isStateSet(kDbUndoToMark); }
  void setUndoToMark(bool on) { setState(kDbUndoToMark, on); }
  bool isUndoingBlock() const { return isStateSet(kDbUndoingBlock); }
  void setUndoingBlock(bool on) { setState(kDbUndoingBlock, on); }
  bool assocDependencyNotificationDisabled() const { return isStateSet(kDbAssocDependencyNotificationDisabled); }
  void setAssocDependencyNotificationDisabled(bool on) { setState(kDbAssocDependencyNotificationDisabled, on); }
  KaDb::MultiThreadedMode multiThreadedMode() const { return static_cast<KaDb::MultiThreadedMode>(m_mtMode); }
  // The drawing-wide conditions of a quiet open as last worked out, with the count of their changes they
  // hold for (see KaDbQuietOpen.cpp); 0 before the first.
  mutable std::atomic<KaUInt64> m_quietConditions{0};

  bool isDatabaseLoading() const { return m_bLoading; }
  void setDatabaseLoading(bool on) { m_bLoading = on; }
  bool isDatabaseDestroying() const { return m_bDestroying; }
  bool isMultiThreadedLoading() const { return m_bMTLoading; }
  // The filer controller says when worker threads are loading objects.
  void setMultiThreadedLoading(bool on) { m_bMTLoading = on; }
  // Objects decomposed for an older format, to compose again at the next load.
  KaDbRecomposeSet& recomposeSet() { return m_recomposeSet; }
  KaDs::RecordsSet& dsRecordsSet() { return m_dsRecords; }

  KaDbHandle getNextAvailableHandle() const;
  KaHandleTree* handleTree() const { return m_pHandleTree; }
  // While worker threads load, the handle tree is searched under a shared lock and grown under an
  // exclusive one (a reference to a handle not met yet inserts its stub).
  std::shared_mutex& handleTreeMutex() const { return m_handleTreeMutex; }
  // Number of the database in the order databases were made in this process: ids of different
  // databases compare by it, so that an order of ids never depends on where the heap put them.
  KaUInt64 serialNumber() const { return m_serialNumber; }
  KaRxClassesDictionaryImpl& classList() { return m_classes; }
  KaRxObject* classAt(int classNumber) const;
  int classCount() const;

  // The database's undo filer; made on demand when asked to.
  KaDbUndoFiler* getDbUndoFiler(bool create = false);
  int numActiveTransactions() const { return m_nActiveTransactions; }
  std::deque<KaSmartPtr<KaDbObject>>& graphicsFlushQueue() { return m_graphicsFlushQueue; }
  bool isGraphicsFlushEnabled() const { return m_bGraphicsFlushEnabled; }
  void setGraphicsFlushEnabled(bool on) { m_bGraphicsFlushEnabled = on; }
  KaDbChangesFlusher* changesFlusher() const { return m_pChangesFlusher; }
  void setChangesFlusher(KaDbChangesFlusher* pFlusher) { m_pChangesFlusher = pFlusher; }
  void destroyChangesFlusher();

  // Transaction reactors; these notifications ignore the notification suppression.
  void addTransactionReactor(KaDbTransactionReactor* pReactor);
  void removeTransactionReactor(KaDbTransactionReactor* pReactor);
  void fire_transactionAboutToStart(KaDbDatabase* pDb);
  void fire_transactionStarted(KaDbDatabase* pDb);
  void fire_transactionAboutToEnd(KaDbDatabase* pDb);
  void fire_transactionEnded(KaDbDatabase* pDb);
  void fire_transactionAboutToAbort(KaDbDatabase* pDb);
  void fire_transactionAborted(KaDbDatabase* pDb);
  void fire_endCalledOnOutermostTransaction(KaDbDatabase* pDb);
  void fire_objectIdSwapped(const KaDbObject* pObject, const KaDbObject* pOther, KaDbDatabase* pDb);
  // Lowers an object's transaction levels to t when a level above t ends.
  static void updateTransactionLevels(KaDbObject* pObject, KaInt32 t);
  // Lets go of a resident object at the end of the outermost transaction.
  static void releaseFromTransaction(KaDbObject* pObject);

  // Database reactors.
  void addReactor(KaDbDatabaseReactor* pReactor);
  void removeReactor(KaDbDatabaseReactor* pReactor);
  bool hasReactor(KaDbDatabaseReactor* pReactor) const;
  // Read without the lock: for single-threaded use.
  const KaArray<KaDbDatabaseReactor*, KaMemoryAllocator<KaDbDatabaseReactor*>>& reactorList() const
  {
    return m_reactors;
  }
  bool notificationsSuppressed() const { return m_bSuppressNotifications; }
  void setNotificationsSuppressed(bool on) { m_bSuppressNotifications = on; }

  // The id mapping of the xref operation under way (null: none); the xref block follows its inserting block.
  static void setXrefIdMapping(KaDbDatabase* pDb, KaDbIdMapping* pMapping);
  KaDbIdMapping* xrefIdMapping() const;
  KaInt32 indexingMode() const { return m_indexingMode; }
  void setIndexingMode(KaInt32 mode) { m_indexingMode = mode; }

  void fire_objectAppended(KaDbDatabase* pDb, const KaDbObject* pObject);
  void fire_objectUnAppended(KaDbDatabase* pDb, const KaDbObject* pObject);
  void fire_objectReAppended(KaDbDatabase* pDb, const KaDbObject* pObject);
  void fire_objectOpenedForModify(KaDbDatabase* pDb, const KaDbObject* pObject);
  void fire_objectModified(KaDbDatabase* pDb, const KaDbObject* pObject);
  void fire_objectErased(KaDbDatabase* pDb, const KaDbObject* pObject, bool erasing);
  void fire_goodbye(KaDbDatabase* pDb);
  void fire_undoStarted(KaDbDatabase* pDb, bool redo);
  void fire_undoEnded(KaDbDatabase* pDb, bool redo);
  void fire_undoAborted(KaDbDatabase* pDb, bool redo);
  // Ends the swap of the undo filer for the redo filer that an undo made.
  void restoreUndoState(KaDbUndoFiler* pUndoFiler);
  // The filer itself, whether or not recording is enabled.
  KaDbUndoFiler* currentUndoFiler() const;
  void setCurrentUndoFiler(KaDbUndoFiler* pFiler);

  // Object paging: set up when a new drawing is initialised or loading starts, ended by the destructor.
  void initializePaging();
  void finalizePaging();
  bool isPagingSupported() const { return m_pPager != nullptr; }
  KaDbPager* pager() const { return m_pPager.get(); }
  bool enqueuePaging(const KaDbObjectId& id);
  void enqueuePagingOnClose(const KaDbObjectId& id);
  void attachUnloadingData(const KaDbObjectId& id, KaUInt32 loadPosition);

  // The default symbol tables and dictionaries: 109 ("Missing Symbol Table") without a block table,
  // before anything is reported. The tables' checks are installed by the tables (KaDbTablesAudit).
  void auditDefaultObjects(KaDbAuditInfo* pAuditInfo, bool fix);
  void auditDefaultSymbolTables(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo, bool fix);
  void auditDefaultDictionaries(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo, bool fix);
  // The database object's own audit: default objects, every header variable by its row's rule, the
  // current plot style, the coordinate-system references, DIMLFAC, the layout and variable dictionaries.
  void audit(KaDbAuditInfo* pAuditInfo) override;
  // The last check of a database audit: the viewport-entity table and its links to the viewports.
  void auditFinal(KaDbAuditInfo* pAuditInfo);

  // The header section through the host services' header filer (20 without host services or filer).
  KaResult dwgInFields(KaDbDwgFiler* pFiler, KaDbHeaderLoadInfo* pLoadInfo);
  // The checksum fields after the header: none below version 20, four shorts, from 24 on also two
  // longs and a boolean. Reading never fails: a section that ends early ends the reading.
  static void dwgInChecksum(KaDbDwgFiler* pFiler);
  static void dwgOutChecksum(KaDbDwgFiler* pFiler);

  // ---- Dimension variables ----
  // The drawing's own dimension variables; the database's accessors add checks, undo and
  // notifications around the record's raw stores.
  KaDimensionInfo& dimensionInfo() { return m_dimensionInfo; }
  const KaDimensionInfo& dimensionInfo() const { return m_dimensionInfo; }
  // Header-variable change notifications by name (the upper-case name), and one pair per
  // dimension variable; nothing is delivered while notifications are suppressed.
  void fire_headerSysVarWillChange(const KaDbDatabase* pDb, const KaString& name);
  void fire_headerSysVarChanged(const KaDbDatabase* pDb, const KaString& name);
#define KA_DB_DECLARE_DIMENSION_FIRE(Name, name, ...)                  \
  void fire_headerSysVar_##name##_WillChange(const KaDbDatabase* pDb); \
  void fire_headerSysVar_##name##_Changed(const KaDbDatabase* pDb);
  KA_DIMENSION_VARIABLES(KA_DB_DECLARE_DIMENSION_FIRE)
#undef KA_DB_DECLARE_DIMENSION_FIRE
  // One pair per header variable with a typed setter (fired by the setters, TILEMODE's by the layout switch).
#define KA_DB_DECLARE_HEADER_FIRE(Name, Type, Imperial, Metric, Setter, ...)      \
  KA_HV_IF_SETTER(Setter)(void fire_headerSysVar_##Name##_WillChange(const KaDbDatabase* pDb); \
                          void fire_headerSysVar_##Name##_Changed(const KaDbDatabase* pDb);)
  KA_DB_HEADER_VARIABLES(KA_DB_DECLARE_HEADER_FIRE)
#undef KA_DB_DECLARE_HEADER_FIRE
  // Whether model space holds a live annotative entity; when it does, ANNOTATIVEDWG is stored as 0 first
  // (raw: no check, undo record or notification).
  bool checkAnnotativeObjects(KaDbDatabase* pDb);
  // The database an audit runs on: the record's own, else its block table's.
  KaDbDatabase* auditedDatabase() const;
  // The values by name that no file holds: the user strings USERS1 to USERS5 and BINDTYPE (0 or 1).
  KaString m_userStrings[5];
  KaInt16 m_bindType = 0;
  // The paper-space block id the last file save wrote, and whether an incremental save is under way
  // (the header section then writes that id again).
  KaDbObjectId m_lastSavedPaperSpaceId;
  bool m_bIncrementalSave = false;
  // True while KaDbDatabase::save writes the drawing.
  bool m_bSaving = false;
  // What the file module kept of the file for saving back into it (version 33 only); null otherwise.
  KaSharedPtr<KaDwgR18IncrementalInfo> m_pIncrementalInfo;

  KaMutexPool& mutexPool() { return m_mutexPool; }
  KaMutex& reactorMutex() { return m_reactorMutex; }

  // Header values of the file header that have no variable, kept to write a file back as it was read.
  double m_unnamedDoubles[4] = {412148564080.0, 1.0, 1.0, 1.0};
  KaString m_unnamedStrings[4] = {KaString(L"m"), KaString(), KaString(), KaString()};
  KaInt32 m_unnamedInts[2] = {0, 0};
  KaInt16 m_unnamedShort = 0;

  // Standard ids by place (the places are the filing interface's). The dictionary and cached ids are
  // caches: a null or erased one is looked up again.
  using DictionarySlot = KaDbDatabaseFiling::DictionarySlot;
  using TableSlot = KaDbDatabaseFiling::TableSlot;
  using CachedSlot = KaDbDatabaseFiling::CachedSlot;
  using enum KaDbDatabaseFiling::DictionarySlot;
  using enum KaDbDatabaseFiling::TableSlot;
  using enum KaDbDatabaseFiling::CachedSlot;
  KaDbHardOwnershipId m_namedObjectsDictId;
  KaDbHardPointerId m_dictionaryIds[kDictionarySlots];
  KaDbHardOwnershipId m_tableIds[kTableSlots];
  KaDbHardPointerId m_cachedIds[kCachedSlots];
  // External references: the dead-end xref block and the xref block of the insert under way.
  KaDbObjectId m_deadEndXrefBlockId;
  KaDbObjectId m_xrefBlockId;
  // The long transaction whose edit is open in this drawing; null while none is.
  KaDbObjectId m_longTransactionId;
  // The anonymous "*U" block that nested external references not to be followed map onto; made
  // again when the cached one is null or erased. Making one needs the block table (3 until it exists).
  KaDbObjectId deadendXrefBlock(KaDbDatabase* pDb);

  // What the drawing says about the programs that made and saved it, and its document summary.
  KaDwgWatermark::Product getDwgFileWasSavedByZevSoftware() const { return m_savedByProduct; }
  void setDwgFileWasSavedByZevSoftware(const KaDwgWatermark::Product& product) { m_savedByProduct = product; }
  KaDwgWatermark::Product m_savedByProduct;
  // The application-information blocks the file module read; null when the file had none.
  KaSharedPtr<KaDbAppInfoDataStructure> m_pAppInfo;
  KaSharedPtr<KaDbAppInfoHistoryDataStructure> m_pAppInfoHistory;
  // Null until the first put.
  KaDbDatabaseSummaryInfoPtr m_pSummaryInfo;

  // Thumbnail: leading record, BMP, WMF, PNG.
  std::vector<KaUInt8> m_thumbnail[4];

  KaInt32 m_educational = 0;
  KaInt32 m_unnamedInt = 0;
  KaInt32 m_numberOfSaves = 0;
  KaInt32 m_lastSavedAsVersion = 0;
  KaInt32 m_lastSavedAsMaintVersion = 0;
  KaInt32 m_originalFileVersion = 33;
  KaInt32 m_originalFileMaintVersion = 55;
  KaInt32 m_originalSavedByVersion = 0;
  KaInt32 m_originalSavedByMaintVersion = 0;
  KaInt32 m_originalFileType = -1;
  KaInt32 m_nActiveTransactions = 0;

  KaDbHandle m_handseed;
  KaInt32 m_version = 33;
  KaInt32 m_maintVersion = 55;
  KaString m_fileName;
  KaString m_originalFileName;
  KaDbHostAppServices* m_pHostApp = nullptr;
  KaRxObjectPtr m_pFilerController; // a KaDbFilerController while a load is under way
  // What the file module carries for the drawing besides its objects (header items, sections) that
  // the core does not interpret; the module alone reads it.
  KaRxObjectPtr m_pFileModuleData;
  // The audit context of a recovering read while it runs, and the type of the save in progress.
  KaDbAuditInfo* m_pRecoverInfo = nullptr;
  KaDb::SaveType m_saveType = KaDb::kDwg;
  // Multi-threaded use and the conversion progress of a save.
  void setMultiThreadedMode(KaDbDatabase* pDb, KaDb::MultiThreadedMode mode);
  int multiThreadedNesting() const { return m_nMTNesting; }
  // The meter is owned from here on; null takes it away.
  void setConversionMeter(KaDbConversionMeter* pMeter);
  void startConversionMeter();
  void progressConversionMeter();
  void stopConversionMeter();
  bool isDatabaseConverting() const;
  std::unique_ptr<KaDbConversionMeter> m_pConversionMeter;
  KaRefCounter m_nMTNesting{0};
  // Trace data a caller kept with the drawing (a KaTraceStorage), or null.
  KaRxObjectPtr m_pTraceStorage;
  KaSecurityParams m_securityParams;
  // The drawing's units formatter; the database sets itself into it when constructed.
  KaStaticRxObject<KaDbUnitsFormatterImpl> m_formatter;
  // The outside files the drawing names; made with the database, kept for its life.
  KaFileDependencyManagerPtr m_pFileDependencyManager;

  // What the database-wide entity walk (kadbEntNext, kadbEntLast) keeps between calls.
  struct EntLastCache
  {
    KaDbObjectId last;  // the entity reported as the last one
    KaDbObjectId block; // the block whose older entities are walked second
    KaDbHandle mark;    // entities with a handle below it are the older ones
    KaSmartPtr<KaDbObjectIterator> iterator; // over the newer entities, made on first need
  };
  EntLastCache m_entLastCache;
  // After a drawing has been read: model space's last entity (when it has one), model space as the
  // block, the next available handle as the mark. A drawing without usable model space leaves the cache.
  void updateEntLastCache(KaDbDatabase* pDb);
  // For the layouts: the current layout's block became blockId.
  void setEntLastCacheBlock(const KaDbObjectId& blockId);
  // For the blocks: an entity was appended to a layout's block; nothing while the drawing loads.
  void entLastCacheEntityAppended(const KaDbObjectId& entityId);
  // For the blocks: the undo of an entity's append; forgets it as the last entity.
  void entLastCacheAppendUndone(const KaDbObjectId& entityId);

private:
  friend class KaDbDatabase;

  const KaUInt64 m_serialNumber;

  KaStaticRxObject<KaRxClassesDictionaryImpl> m_classes;
  std::atomic<KaUInt32> m_stateFlags{0};
  KaRxObjectPtr m_pUndoFiler;
  KaArray<KaDbDatabaseReactor*, KaMemoryAllocator<KaDbDatabaseReactor*>> m_reactors;
  KaArray<KaDbTransactionReactor*, KaMemoryAllocator<KaDbTransactionReactor*>> m_transactionReactors;
  KaHandleTree* m_pHandleTree = nullptr;
  std::deque<KaSmartPtr<KaDbObject>> m_graphicsFlushQueue;
  bool m_bGraphicsFlushEnabled = true;
  bool m_bLoading = false;
  bool m_bDestroying = false;
  KaInt32 m_mtMode = 0;
  KaMutexPool m_mutexPool;
  KaMutex m_reactorMutex;
  bool m_bMTLoading = false;
  mutable std::shared_mutex m_handleTreeMutex;
  KaRefCounter m_mtNesting;
  bool m_bSuppressNotifications = false;
  KaRxObjectPtr m_pXrefIdMapping; // a KaDbIdMapping
  KaInt32 m_indexingMode = 0;
  std::unique_ptr<KaDbPager> m_pPager;
  KaDbChangesFlusher* m_pChangesFlusher = nullptr;
  KaDbRecomposeSet m_recomposeSet;
  KaDs::RecordsSet m_dsRecords;
  KaDimensionInfo m_dimensionInfo;

  template <class Notify>
  void fireDbReactors(const Notify& notify, bool evenSuppressed = false);
  template <class Notify>
  void fireTransactionReactors(const Notify& notify);
};

#endif
