#ifndef KA_DB_FILER_CONTROLLER_H
#define KA_DB_FILER_CONTROLLER_H

#include "KaDb.h"
#include "KaDbFilingContext.h"
#include "KaDbObjectIdRefList.h"
#include "KaMutex.h"
#include "KaRxMembers.h"
#include "KaStreamBuf.h"

#include <set>
#include <vector>

class KaApcAtom;
class KaDbAuditInfo;
class KaDbDatabase;
class KaDbDwgFiler;
class KaDbHostAppProgressMeter;
class KaDbHostAppServices;
class KaDbObject;
class KaDbObjectIterator;
class KaMTLoadReactor;
class KaProxyClass;
class KaThumbnailImage;

// Stub marks the controller works with.
constexpr KaUInt32 kKaDbOwnershipCheckFlags = 0x20 | 0x40; // reached through ownership, hard-referenced

// Drives one load or save of a drawing database. The file module derives its loaders and savers from
// it; the database holds a counted reference to the controller of a load until closeInput, and every
// filer of the load reaches it through KaDbFiler::controller().
//
// The contract with a loader:
//  - openR (and setAuditInfo) first, then startDbLoading: it attaches the controller to the database.
//  - loadClasses reads the class section; objects are then created by DWG class number
//    (getObjectClass) and read through filers whose controller() is this controller.
//  - EVERY object reference read during the load must reach addReference (KaDbDwgFiler::addReference
//    does it when the filer's controller() gives this controller; a DXF loader calls addReference
//    itself for each id it resolves). The marks it sets (0x20 ownership, 0x40 hard reference) are what
//    the block table reads at closeInput to tell live anonymous blocks from dead ones: a loader that
//    skips it makes the block table erase anonymous blocks after a load.
//  - KaDbDatabase::closeInput ends the load (it calls closeInput here) and drops the controller.
// A save: openW, startDbSaving, the objects, endDbSaving.
class KA_EXPORT KaDbFilerController : public KaRxObject, public KaDbFilingContext
{
public:
  KA_DECLARE_MEMBERS(KaDbFilerController);

  KaDbFilerController();
  // Stops the meter and clears the filing marks of the database (unchanged-on-disk for objects no one
  // owns, then the ownership-check marks).
  ~KaDbFilerController() override;

  // One record of the class section: may demand-load the class's module (by bare name only), then
  // places the record in the drawing's class list (a negative number appends at the end).
  virtual void addClass(KaProxyClass* pClass, int classNumber);
  // 3 unless a derived controller turns objects back.
  virtual void turnToOriginalObject(KaDbObject* pObject);
  virtual KaDb::DwgVersion getDwgVer(KaDb::MaintReleaseVer* pMaintVer = nullptr);
  // Ends a load (see the source for the steps). Nothing is changed in undo recording by a failure.
  virtual void closeInput();
  // The object a load resolver stands for, by the key it keeps.
  virtual KaSmartPtr<KaDbObject> loadObject(KaUInt64 loadKey) = 0;
  virtual void openR(KaStreamBuf* pStream);
  virtual void openW(KaStreamBuf* pStream, KaThumbnailImage* pThumbnail);
  virtual void loadPreviewImg(KaThumbnailImage* pThumbnail);
  virtual void getPreviewImg(KaThumbnailImage* pThumbnail);
  // Attaches the controller to the database (counted), starts its paging, takes the meter.
  virtual void startDbLoading(KaDbDatabase* pDb, KaDbHostAppProgressMeter* pMeter);
  virtual void endDbLoading();
  // Version from the database, ownership-check marks cleared, meter started with "Saving to ...".
  virtual void startDbSaving(KaDbDatabase* pDb);
  virtual void endDbSaving();
  virtual void startProgressMeter(KaDbDatabase* pDb, const KaString& text);
  virtual void endProgressMeter();
  virtual bool supportsPartialLoading() const;
  virtual void setAuditInfo(KaDbAuditInfo* pAuditInfo);
  virtual KaDbAuditInfo* getAuditInfo() const;
  virtual void setPassword(const KaString& password);
  // 13 ("Unsupported method") and the object untouched unless a derived controller loads on threads.
  virtual KaResult loadObject(KaSmartPtr<KaDbObject>& pObject, const KaRxObject* pResolver, KaUInt32 threadIndex);
  // Null: multi-threaded loading belongs to the file module. (A KaApcAtom is a run-time object.)
  virtual KaRxObjectPtr beginMTLoading(KaUInt32 numThreads, KaDbObjectIterator* pIterator, KaMTLoadReactor* pReactor);
  virtual void endMTLoading();
  virtual KaSmartPtr<KaDbDatabase> loadDbHeader(KaDbHostAppServices* pHost);
  // Lets the symbol tables adapt names when the drawing's code page is not the system's.
  virtual void convertToSysCodePage();
  // The DXF loader behind the controller; null here.
  virtual void* castToDxfLoader();

  KaDbDatabase* database() const { return m_pDb; }
  void setDatabase(KaDbDatabase* pDb) { m_pDb = pDb; }
  void clearDatabase() { m_pDb = nullptr; }
  KaStreamBuf* getStreamBuf() const { return m_pStream.get(); }
  KaDbObjectIdRefList& getIdList() { return m_refList; }
  void setIsXref(bool isXref) { m_isXref = isXref; }
  bool isXref() const { return m_isXref; }
  bool isPartiallyOpened() const { return m_partiallyOpened; }
  bool allowCPConversion() const { return m_allowCPConversion; }
  bool useMTEngine() const { return m_useMTEngine; }
  bool isMTMode() const { return m_mtMode; }
  KaUInt32 numThreads() const { return m_numThreads; }
  bool oldInt64() const { return m_oldInt64; }
  // On: the reference list is emptied and the database told that worker threads are loading.
  void setMTMode(bool on);
  bool isClassMTAware(int classNumber) const;
  // One entry per class-list entry: whether a registered class of its name may load on worker threads.
  void readClassMtAwareness();
  // Called by the file module once every object's stub holds its load resolver. With useMTEngine:
  // the objects all workers share are loaded first (the application-id table and its records locked in
  // memory), the worker module "WorkerPool" runs the work unit of beginMTLoading once per thread
  // index, and the objects to turn back are turned back. beginMTLoading must switch setMTMode on
  // and endMTLoading off. In every case the reference list is drained, the meter stopped (unless
  // the drawing is opened partially) and the default objects audited, repairing.
  // Failures: no worker module, or none with a thread-pool service, fail before any work is queued;
  // a failure while the work is queued or runs calls endMTLoading first; the application-id records
  // are unlocked on every way out.
  void loadDrawingMT(KaDbObjectIterator* pIterator, KaMTLoadReactor* pReactor);

  // Reads the class section up to the end position and hands each record to addClass.
  void loadClasses(KaDbDwgFiler* pFiler, KaUInt64 endPosition);

  // The reference collection behind every filer's addReference. O(1), no allocation but the queue's (a load's
  // only: a save marks what is owned and queues nothing, its objects being in memory).
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type);
  // Loads queued owners until the object's stub knows its owner (or the queue is empty).
  void findOwner(const KaDbObjectId& id);

  void pmMeterProgress();
  void pmStop();

  // Class-list entry number - 500, or null.
  KaRxClass* getClass(int classNumber) const;
  KaRxClass* getClass(const KaString& className) const;
  // 500 + position of the entry named as the class; 38 ("Invalid key") when there is none.
  int getClassId(const KaRxClass* pClass) const;
  // The run-time class of a DWG class number: 5 for 0, 169 for numbers without a class.
  KaRxClass* getObjectClass(KaUInt16 classNumber);

  // A controller of the file module already open on the stream.
  static KaSmartPtr<KaDbFilerController> createFilerController(KaStreamBuf* pStream, bool flag);
  static KaRxClass* getClassByName(KaDbDatabase* pDb, const KaString& className);
  static void clearOwnershipCheckFlags(KaDbDatabase* pDb);
  static void clearSameOnDiskFlagForNonOwnedObjects(KaDbDatabase* pDb);
  static void updateDatabase(KaDbDatabase*) {}

  // The module a class record names: its application name up to the first '|', without surrounding
  // quotes and white space. Empty when nothing is left.
  static KaString demandLoadName(const KaString& appName);

  // What the filers ask (KaDbFilingContext): the members above of the same meaning.
  KaDbDatabase* filingDatabase() const final { return database(); }
  KaDb::DwgVersion filingVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) final { return getDwgVer(pMaintReleaseVer); }
  KaDbAuditInfo* filingAuditInfo() const final { return getAuditInfo(); }
  void filingAddReference(const KaDbObjectId& id, KaDb::ReferenceType type) final { addReference(id, type); }
  void filingCloseInput() final { closeInput(); }
  void filingClearDatabase() final { clearDatabase(); }
  bool filingIsPartiallyOpened() const final { return isPartiallyOpened(); }
  KaSmartPtr<KaDbObject> filingLoadObject(KaUInt64 loadKey) final { return loadObject(loadKey); }
  KaResult filingLoadObject(KaSmartPtr<KaDbObject>& pObject, const KaRxObject* pResolver, KaUInt32 threadIndex) final
  {
    return loadObject(pObject, pResolver, threadIndex);
  }

protected:
  // Set by the file module's controllers; the core only reads them.
  KaDbDatabase* m_pDb = nullptr;
  std::set<KaDbObjectId> m_loaderIds; // the file module's
  KaSmartPtr<KaStreamBuf> m_pStream;
  KaDb::DwgVersion m_dwgVersion = KaDb::kDHL_CURRENT;
  KaDb::MaintReleaseVer m_maintReleaseVer = KaDb::kMReleaseCurrent;
  bool m_partiallyOpened = false;
  bool m_allowCPConversion = false;
  KaDbObjectIdRefList m_refList;
  KaThumbnailImage* m_pThumbnail = nullptr;
  KaDbAuditInfo* m_pAuditInfo = nullptr;
  KaDbHostAppProgressMeter* m_pMeter = nullptr;
  KaUInt32 m_loaderValue = 0; // the file module's
  bool m_useMTEngine = false;
  bool m_mtMode = false;
  bool m_saving = false; // from startDbSaving to endDbSaving
  KaMutex m_loaderMutex1;
  KaMutex m_loaderMutex2;
  std::vector<KaDbObjectId> m_idsToTurnBack;
  KaMutex m_loaderMutex3;
  KaUInt32 m_numThreads = 1;
  std::vector<bool> m_classMTAware;
  bool m_oldInt64 = false;
  bool m_isXref = false;
};

// The preview image of a drawing stream, through a controller of the file module.
KA_EXPORT void kaDbGetPreviewBitmap(KaStreamBuf* pStream, KaThumbnailImage* pThumbnail);

#endif
