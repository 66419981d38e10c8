#include "KaDbDatabase.h"
#include "KaDbTransactionWrapper.h"
#include "KaDbDatabaseHelper.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbAppInfoRecordSet.h"
#include "KaDbDatabaseSummaryInfo.h"
#include "KaDbDictionaryVar.h"
#include "KaDbXrecord.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbPlaceHolder.h"
#include "KaDbUtils.h"
#include "KaDbDwgClassMap.h"
#include "KaDbFilerController.h"
#include "KaDbAuditInfo.h"
#include "KaDbEntitiesModule.h"
#include "KaDbHeaderLoadInfo.h"
#include "KaDbHostAppServices.h"
#include "KaDbIOModule.h"
#include "KaDbIncrementalSave.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaError_CantOpenFile.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"
#include "KaStreamBuf.h"
#include "KaDbKey.h"
#include "KaDbPager.h"
#include "KaDbStubExt.h"
#include "KaDbStubExtFactory.h"
#include "KaDbTransactionReactor.h"
#include "KaDbUndoFilerImpl.h"
#include "TransChangesFlusher.h"
#include "KaProxyClass.h"
#include "KaRxEventImpl.h"
#include "KaDbCountFiler.h"
#include "KaDbObjectIdGraph.h"
#include "KaDbPurgeController.h"
#include "KaDbPurgeFiler.h"
#include "KaStaticRxObject.h"
#include "KaSysVarValidator.h"

#include <functional>
#include <type_traits>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDatabase, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDatabaseHelper), kKaRxObjAttach););

namespace
{

// Runs one end-of-life notification; an error of one must not keep the others from being sent.
template <class F>
void notifyQuietly(F f)
{
  try
  {
    f();
  }
  catch (...)
  {
  }
}
} // namespace

KaDbDatabase::KaDbDatabase() : KaDbObject(new KaDbDatabaseImpl)
{
  m_pDbImpl = static_cast<KaDbDatabaseImpl*>(m_pImpl);
  try
  {
    KaSmartPtr<KaDbStubFactory> pFactory = kadbNewStubFactory();
    m_pDbImpl->m_id = pFactory->createStub(this, KaDbHandle());
    m_pDbImpl->m_transModifiedIn = -1;
    m_pDbImpl->m_transSavedIn = -1;
    m_pDbImpl->m_pDatabase = this;
    KaDbStub* pStub = m_pDbImpl->m_id;
    pStub->setObject(this); // the stub's counted reference
    pStub->setFlags(kStubDatabase, true);
    m_pDbImpl->m_formatter.setDatabase(this);
  }
  catch (...)
  {
    delete m_pDbImpl;
    m_pImpl = nullptr;
    throw;
  }
}

KaDbDatabase::~KaDbDatabase()
{
  delete m_pDbImpl;
  m_pImpl = nullptr;
}

void KaDbDatabase::addRef()
{
  ++m_pDbImpl->m_nRefCounter;
}

void KaDbDatabase::release()
{
  if (--m_pDbImpl->m_nRefCounter != 1)
    return;
  ++m_pDbImpl->m_nRefCounter;
  if (KaSmartPtr<KaRxEventImpl> pEvent = kaEventSource(); !pEvent.isNull())
    notifyQuietly([&] { pEvent->fire_databaseToBeDestroyed(this); });
  notifyQuietly([&] { m_pDbImpl->fire_goodbye(this); });
  notifyQuietly([&] { m_pDbImpl->KaDbObjectImpl::fire_goodbye(this); });
  --m_pDbImpl->m_nRefCounter;
  // The last reference is the one of the database's own stub: take it off before the stub goes.
  if (KaDbStub* pStub = m_pDbImpl->m_id)
    pStub->detachObjectReference();
  delete this;
}

KaDbHostAppServices* KaDbDatabase::appServices() const
{
  return m_pDbImpl->m_pHostApp;
}

KaDbUndoFiler* KaDbDatabase::undoFiler()
{
  if (m_pDbImpl->isUndoRecordingDisabled() || !m_pDbImpl->isUndoFilerEnabled())
    return nullptr;
  return m_pDbImpl->getDbUndoFiler(true);
}

void KaDbDatabase::startUndoRecord()
{
  if (m_pDbImpl->numActiveTransactions() > 0)
    return;
  if (KaDbUndoFiler* pFiler = m_pDbImpl->getDbUndoFiler(true))
    static_cast<KaDbUndoFilerImpl*>(pFiler)->startUndoRecord(0);
}

bool KaDbDatabase::hasUndo() const
{
  KaDbUndoFiler* pFiler = m_pDbImpl->currentUndoFiler();
  return pFiler && static_cast<KaDbUndoFilerImpl*>(pFiler)->hasUndo();
}

void KaDbDatabase::undo()
{
  if (m_pDbImpl->numActiveTransactions() > 0)
    return;
  KaSmartPtr<KaDbUndoFilerImpl> pUndo(static_cast<KaDbUndoFilerImpl*>(m_pDbImpl->currentUndoFiler()));
  if (pUndo.isNull() || !pUndo->hasUndo())
    throw KaError(eUndoOperationNotAvailable);
  m_pDbImpl->fire_undoStarted(this, false);
  KaSmartPtr<KaDbUndoFilerImpl> pRedo = pUndo->redoFiler(true);
  m_pDbImpl->setCurrentUndoFiler(pRedo.get());
  if (pRedo.isNull())
    ++m_pDbImpl->m_nUndoDisabled;
  m_pDbImpl->setPerformingDbUndo(true);
  try
  {
    startUndoRecord();
    pUndo->undo(0);
  }
  catch (...)
  {
    m_pDbImpl->restoreUndoState(pUndo.get());
    m_pDbImpl->fire_undoAborted(this, false);
    throw;
  }
  m_pDbImpl->restoreUndoState(pUndo.get());
  m_pDbImpl->fire_undoEnded(this, false);
}

namespace
{
KaDbUndoFilerImpl* filerImpl(KaDbUndoFiler* pFiler)
{
  return static_cast<KaDbUndoFilerImpl*>(pFiler);
}

// Database undo records: a step start and the records of groups and marks.
enum DatabaseUndoOpcode : KaInt16
{
  kStepStart = 0,
  kGroupEnd = -1,
  kGroupStart = -2,
  kMark = -3,
  kRedoMark = -4,
  kRedoGroupStart = -5,
  kSummaryInfo = 14
};

// Replays the undo record of a dimension variable: its old value goes back through the setter.
void replayDimensionUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode);
bool isDimensionOpcode(int opcode);

// A record of the database written straight into the filer the database records into now.
void writeDatabaseRecord(KaDbDatabase* pDb, KaInt16 opcode)
{
  KaDbUndoFilerImpl* pFiler = filerImpl(KaDbDatabaseImpl::getImpl(pDb)->getDbUndoFiler(false));
  if (!pFiler)
    return;
  pFiler->writeObjectUndo(pDb, false);
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(opcode);
}
} // namespace

void KaDbDatabase::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  if (pClass != KaDbDatabase::desc())
  {
    KaDbObject::applyPartialUndo(pFiler, pClass);
    return;
  }
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  const KaInt16 opcode = pFiler->rdInt16();
  switch (opcode)
  {
  case kStepStart:
  {
    // The replay stops here when its depth is reached, unless a whole group is being undone.
    const KaInt32 depth = pFiler->rdInt32();
    if (!pImpl->isUndoingBlock())
      static_cast<KaDbUndoFilerImpl*>(pFiler)->recordUndone(static_cast<KaUInt32>(depth));
    return;
  }
  case kGroupEnd:
    pImpl->setUndoingBlock(true);
    return;
  case kGroupStart:
    if (pImpl->isUndoingBlock())
    {
      pImpl->setUndoingBlock(false);
      return;
    }
    // A group undone step by step: redoing its start opens it again.
    writeDatabaseRecord(this, kRedoGroupStart);
    pImpl->setUndoToMark(false);
    pImpl->setUndoBlockStarted(false);
    return;
  case kMark:
    writeDatabaseRecord(this, kRedoMark);
    if (!pImpl->isUndoingBlock())
      pImpl->setUndoToMark(false);
    return;
  case kRedoMark:
    kadbWriteUndoMark(this);
    return;
  case kRedoGroupStart:
    blockUndoRecording(true);
    return;
  case kSummaryInfo:
    restoreSumminfo(this, pFiler);
    return;
  default:
    if (isDimensionOpcode(opcode))
    {
      replayDimensionUndo(this, pFiler, opcode);
      return;
    }
    break;
  }
  throw KaError(eNotImplementedYet, KaString().format(L"database undo record %d", opcode));
}

void KaDbDatabase::redo()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  if (pImpl->numActiveTransactions() > 0)
    return;
  KaDbUndoFilerImpl* pUndo = filerImpl(pImpl->getDbUndoFiler(false));
  if (!pUndo)
    return;
  KaSmartPtr<KaDbUndoFilerImpl> pRedo = pUndo->redoFiler(false);
  if (pRedo.isNull() || !pRedo->hasUndo())
    return;
  pImpl->fire_undoStarted(this, true);
  pImpl->setPerformingDbUndo(true);
  // The new step drops the redo filer from the undo filer; the local reference keeps it.
  const auto reattach = [&] {
    pImpl->setPerformingDbUndo(false);
    if (KaDbUndoFilerImpl* pCurrent = filerImpl(pImpl->getDbUndoFiler(false)))
      pCurrent->redoFiler(false) = pRedo;
  };
  bool started = false;
  try
  {
    startUndoRecord();
    startTransaction();
    started = true;
    pRedo->undo(0);
    endTransaction();
  }
  catch (...)
  {
    if (started)
    {
      try
      {
        abortTransaction();
      }
      catch (...)
      {
        // The failure of the replay is the one to report.
      }
    }
    reattach();
    pImpl->fire_undoAborted(this, true);
    throw;
  }
  reattach();
  pImpl->fire_undoEnded(this, true);
}

bool KaDbDatabase::hasRedo() const
{
  KaDbUndoFilerImpl* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false));
  if (!pUndo)
    return false;
  const KaSmartPtr<KaDbUndoFilerImpl>& pRedo = pUndo->redoFiler(false);
  return !pRedo.isNull() && pRedo->hasUndo();
}

void KaDbDatabase::undoBack()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  // Inside a transaction undo replays nothing, so the loop would never end.
  if (pImpl->numActiveTransactions() > 0 || !hasUndo())
    return;
  pImpl->setUndoToMark(true);
  pImpl->setUndoBlockStarted(false);
  try
  {
    while (pImpl->undoToMark() && hasUndo())
      undo();
  }
  catch (...)
  {
    pImpl->setUndoToMark(false);
    throw;
  }
  pImpl->setUndoToMark(false);
  if (!hasUndo())
    pImpl->setUndoBlockStarted(false);
}

void KaDbDatabase::clearUndo()
{
  if (KaDbUndoFilerImpl* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false)))
    pUndo->clearUndo();
}

void KaDbDatabase::clearRedo()
{
  KaDbUndoFilerImpl* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false));
  if (!pUndo)
    return;
  if (KaSmartPtr<KaDbUndoFilerImpl> pRedo = pUndo->redoFiler(false); !pRedo.isNull())
    pRedo->clearUndo();
}

void KaDbDatabase::setUndoMark()
{
  if (m_pDbImpl->numActiveTransactions() == 0)
    kadbWriteUndoMark(this);
}

bool KaDbDatabase::hasUndoMark() const
{
  KaDbUndoFilerImpl* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false));
  return pUndo && pUndo->hasUndoMark();
}

int KaDbDatabase::getUNDOMARKS() const
{
  KaDbUndoFilerImpl* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false));
  return pUndo ? pUndo->getUNDOMARKS() : 0;
}

void KaDbDatabase::blockUndoRecording(bool begin)
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  // A redo replays a group start inside its own transaction.
  if (pImpl->numActiveTransactions() > 0 && !pImpl->isPerformingDbUndo())
    return;
  if (begin && pImpl->isUndoBlockStarted())
    blockUndoRecording(false);
  startUndoRecord();
  assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(begin ? kGroupStart : kGroupEnd);
  filerImpl(pFiler)->setBlockingOption(begin ? KaDbUndoFilerImpl::kGroupStarted : KaDbUndoFilerImpl::kGroupEnded);
  pImpl->setUndoBlockStarted(begin);
}

bool KaDbDatabase::isUndoBlockStarted() const
{
  return m_pDbImpl->isUndoBlockStarted();
}

void kadbWriteUndoMark(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  pDb->startUndoRecord();
  pDb->assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = pDb->undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(kMark);
  filerImpl(pFiler)->setBlockingOption(KaDbUndoFilerImpl::kMarkSet);
}

bool kadbSetDbNotificationSuppression(KaDbDatabase* pDb, bool suppress)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  const bool previous = pImpl->notificationsSuppressed();
  pImpl->setNotificationsSuppressed(suppress);
  return previous;
}

// Transactions

void KaDbDatabase::startTransaction()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  pImpl->fire_transactionAboutToStart(this);
  ++pImpl->m_nActiveTransactions;
  if (KaDbUndoFiler* pFiler = pImpl->getDbUndoFiler(true))
    filerImpl(pFiler)->startUndoRecord(static_cast<KaUInt32>(pImpl->m_nActiveTransactions));
  pImpl->fire_transactionStarted(this);
}

int KaDbDatabase::endTransaction()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  if (pImpl->m_nActiveTransactions <= 0)
    return 0;
  pImpl->fire_transactionAboutToEnd(this);
  const KaInt32 t = pImpl->m_nActiveTransactions - 1;
  auto& resident = pImpl->graphicsFlushQueue();
  if (t > 0)
  {
    // Every resident object is brought down to the outer level: an object modified again at a
    // deeper level need not stand at the front of the list, and levels left too high would keep
    // the next transaction at that depth from recording it.
    for (const KaSmartPtr<KaDbObject>& pObject : resident)
      if (!pObject->objectId().isNull())
        KaDbDatabaseImpl::updateTransactionLevels(pObject.get(), t);
  }
  else
  {
    pImpl->fire_endCalledOnOutermostTransaction(this);
    pImpl->setGraphicsFlushEnabled(true);
    while (!resident.empty())
    {
      KaSmartPtr<KaDbObject> pObject = resident.back();
      KaDbObjectImpl* pObjImpl = KaDbObjectImpl::getImpl(pObject.get());
      if (!pObject->objectId().isNull() && pObjImpl->isFlagSet(kObjTransactionResident))
      {
        KaDbDatabaseImpl::updateTransactionLevels(pObject.get(), 0);
        KaDbDatabaseImpl::releaseFromTransaction(pObject.get());
      }
      resident.pop_back();
    }
    pImpl->destroyChangesFlusher();
  }
  --pImpl->m_nActiveTransactions;
  pImpl->fire_transactionEnded(this);
  return 0;
}

int KaDbDatabase::abortTransaction()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  const KaInt32 depth = pImpl->m_nActiveTransactions;
  if (depth <= 0)
    return 0;
  pImpl->fire_transactionAboutToAbort(this);
  auto& resident = pImpl->graphicsFlushQueue();
  if (!resident.empty())
  {
    if (KaDbUndoFiler* pFiler = pImpl->getDbUndoFiler(false))
    {
      KaSmartPtr<KaDbUndoFilerImpl> pUndo(filerImpl(pFiler));
      // Nothing of the replay is recorded: an aborted level cannot be redone. A failed replay
      // leaves recording disabled and the transaction as it was.
      disableUndoRecording(true);
      pUndo->undo(static_cast<KaUInt32>(depth));
      disableUndoRecording(false);
    }
    if (depth == 1)
    {
      pImpl->setGraphicsFlushEnabled(true);
      while (!resident.empty())
      {
        KaSmartPtr<KaDbObject> pObject = resident.back();
        if (!pObject->objectId().isNull() && KaDbObjectImpl::getImpl(pObject.get())->isFlagSet(kObjTransactionResident))
          KaDbDatabaseImpl::releaseFromTransaction(pObject.get());
        resident.pop_back();
      }
    }
  }
  if (depth == 1)
    pImpl->destroyChangesFlusher();
  --pImpl->m_nActiveTransactions;
  pImpl->fire_transactionAborted(this);
  return 0;
}

int KaDbDatabase::numActiveTransactions()
{
  return m_pDbImpl->numActiveTransactions();
}

void KaDbDatabase::addTransactionReactor(KaDbTransactionReactor* pReactor)
{
  m_pDbImpl->addTransactionReactor(pReactor);
}

void KaDbDatabase::removeTransactionReactor(KaDbTransactionReactor* pReactor)
{
  m_pDbImpl->removeTransactionReactor(pReactor);
}

void KaDbDatabase::enableGraphicsFlush(bool enable)
{
  m_pDbImpl->setGraphicsFlushEnabled(enable);
}

void KaDbDatabase::flushGraphics()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  if (!pImpl->isGraphicsFlushEnabled() || !gsNode() || pImpl->numActiveTransactions() == 0)
    return;
  bool anyGraphicsChanged = false;
  for (const KaSmartPtr<KaDbObject>& pObject : pImpl->graphicsFlushQueue())
    anyGraphicsChanged = anyGraphicsChanged || pObject->isModifiedGraphics();
  if (!anyGraphicsChanged)
    return;
  // The graphics model belongs to the graphics system, which is not built yet.
  throw KaError(eNotImplementedYet, KaString(L"graphics model of the database's cache node"));
}

bool KaDbDatabase::flushAllTransactedChanges()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  if (pImpl->numActiveTransactions() == 0 || pImpl->graphicsFlushQueue().empty())
    return false;
  if (!pImpl->changesFlusher())
  {
    auto pFlusher = std::make_unique<TransChangesFlusher>(this);
    pImpl->setChangesFlusher(pFlusher.get());
    pFlusher->init();
    pFlusher.release();
  }
  return pImpl->changesFlusher()->flush();
}

bool KaDbDatabase::pageObjects()
{
  KaDbPager* pPager = m_pDbImpl->pager();
  if (!pPager)
    return false;
  pPager->pageObjects();
  return true;
}

bool KaDbDatabase::enqueuePaging(const KaDbObjectId& id)
{
  return m_pDbImpl->enqueuePaging(id);
}

void KaDbDatabase::addReactor(KaDbDatabaseReactor* pReactor) const
{
  m_pDbImpl->addReactor(pReactor);
}

void KaDbDatabase::removeReactor(KaDbDatabaseReactor* pReactor) const
{
  m_pDbImpl->removeReactor(pReactor);
}

KaDbObjectId KaDbDatabase::addKaDbObject(KaDbObject* pObject, const KaDbObjectId& ownerId, const KaDbHandle& handle)
{
  if (!pObject)
    return KaDbObjectId();
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (pImpl->m_pDatabase && pImpl->m_pDatabase != this)
    throw KaError(eWrongDatabase);
  if (!pImpl->m_id.isNull())
    return KaDbObjectId();
  pImpl->m_pDatabase = this;
  const KaDbHandle h = handle.isNull() ? m_pDbImpl->getNextAvailableHandle() : handle;
  KaDbStub* pStub = m_pDbImpl->handleTree()->newObjectId(this, h);
  if (!pStub->getObject().isNull())
  {
    // The handle belongs to another object already.
    pImpl->m_pDatabase = nullptr;
    throw KaError(eInvalidInput, KaString(L"handle in use: ") + h.ascii());
  }
  pStub->setObject(pObject);
  pImpl->m_id = pStub;
  pStub->setOwner(ownerId);
  kaDbTrackClass(this, pObject);
  if (!m_pDbImpl->isDatabaseLoading() || m_pDbImpl->m_originalFileVersion > 16)
    pStub->setFlags(kStubComposedForLoad, true);
  pImpl->makeDBROFieldDictionary(pObject);
  m_pDbImpl->forceUndoOutput(true);
  pObject->assertWriteEnabled(false, true);
  if (KaDbDwgFiler* pFiler = pObject->undoFiler())
    KaDbObjectImpl::wrAppendUndo(pFiler, true);
  pObject->setOwnerId(ownerId);
  return KaDbObjectId(pStub);
}

KaDbObjectId KaDbDatabase::getKaDbObjectId(const KaDbHandle& handle, bool createIfNotFound, KaUInt32)
{
  if (handle.isNull())
  {
    if (createIfNotFound)
      throw KaError(eInvalidInput);
    return KaDbObjectId();
  }
  KaHandleTree* pTree = m_pDbImpl->handleTree();
  KaDbStub* pStub = pTree->getObjectId(handle);
  if (!pStub && createIfNotFound)
    pStub = pTree->newObjectId(this, handle);
  return KaDbObjectId(pStub);
}

KaDbHandle KaDbDatabase::handseed() const
{
  return m_pDbImpl->getNextAvailableHandle();
}

KaUInt64 KaDbDatabase::approxNumObjects() const
{
  return m_pDbImpl->handleTree()->approxNumObjects();
}

void KaDbDatabase::setMultiThreadedMode(KaDb::MultiThreadedMode mode)
{
  m_pDbImpl->setMultiThreadedMode(this, mode);
}

bool KaDbDatabase::isDatabaseConverting() const
{
  return m_pDbImpl->isDatabaseConverting();
}

KaHandleTree* kadbGetHandleTree(const KaDbDatabase* pDb)
{
  return pDb ? KaDbDatabaseImpl::getImpl(pDb)->handleTree() : nullptr;
}

KaDb::MultiThreadedMode KaDbDatabase::multiThreadedMode() const
{
  return m_pDbImpl->multiThreadedMode();
}

bool KaDbDatabase::isDatabaseLoading() const
{
  return m_pDbImpl->isDatabaseLoading();
}

KaDb::DwgVersion KaDbDatabase::version(KaDb::MaintReleaseVer* pMaintVer) const
{
  if (pMaintVer)
    *pMaintVer = static_cast<KaDb::MaintReleaseVer>(m_pDbImpl->m_maintVersion);
  return static_cast<KaDb::DwgVersion>(m_pDbImpl->m_version);
}

KaDb::DwgVersion KaDbDatabase::originalFileVersion(KaDb::MaintReleaseVer* pMaintVer) const
{
  if (pMaintVer)
    *pMaintVer = static_cast<KaDb::MaintReleaseVer>(m_pDbImpl->m_originalFileMaintVersion);
  return static_cast<KaDb::DwgVersion>(m_pDbImpl->m_originalFileVersion);
}

int KaDbDatabase::originalFileType() const
{
  return m_pDbImpl->m_originalFileType;
}

int KaDbDatabase::numberOfSaves() const
{
  return m_pDbImpl->m_numberOfSaves;
}

bool KaDbDatabase::isEMR() const
{
  return m_pDbImpl->m_educational != 0;
}

KaString KaDbDatabase::classDxfName(const KaRxClass* pClass)
{
  return pClass ? pClass->dxfName() : KaString();
}

// ---- Standard object ids ----

namespace
{
using Slots = KaDbDatabaseImpl;

bool isLive(const KaDbObjectId& id)
{
  return !id.isNull() && !id.isErased();
}

[[noreturn]] void waitsFor(const wchar_t* operation, const wchar_t* what)
{
  throw KaError(eNotImplementedYet, KaString(operation) + KaString(L" waits for ") + KaString(what));
}

// Undo recording of the database off for one creation step, back on however the step ends.
class UndoOff
{
public:
  UndoOff(KaDbDatabase* pDb, bool on) : m_pDb(on ? pDb : nullptr)
  {
    if (m_pDb)
      m_pDb->disableUndoRecording(true);
  }
  ~UndoOff()
  {
    if (m_pDb)
      m_pDb->disableUndoRecording(false);
  }
  UndoOff(const UndoOff&) = delete;
  UndoOff& operator=(const UndoOff&) = delete;

private:
  KaDbDatabase* m_pDb;
};

KaDbDictionaryPtr openNamedObjects(const KaDbDatabaseImpl* pImpl, bool quiet)
{
  if (quiet)
    return KaDbDictionary::cast(pImpl->m_namedObjectsDictId.openObject(KaDb::kForRead).get());
  return KaDbDictionaryPtr(pImpl->m_namedObjectsDictId.safeOpenObject(KaDb::kForRead));
}

// How a missing standard dictionary is made: the entry to put under its key, and what to do once it is in.
struct EntryMaker
{
  std::function<KaDbObjectPtr()> make = [] { return KaDbObjectPtr(KaDbDictionary::createObject()); };
  std::function<void(KaDbObject*)> fill;
  bool undoOff = true;
  bool quietOpen = false;
};

KaDbObjectId namedEntry(KaDbDatabase* pDb, Slots::DictionarySlot slot, const wchar_t* key, bool create,
                        const EntryMaker& maker = EntryMaker())
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  KaDbHardPointerId& cache = pImpl->m_dictionaryIds[slot];
  if (isLive(cache))
    return cache;
  KaDbDictionaryPtr pRoot = openNamedObjects(pImpl, maker.quietOpen);
  if (pRoot.isNull())
    return KaDbObjectId();
  cache = pRoot->getAt(KaString(key));
  if (isLive(cache) || !create)
    return cache;
  UndoOff undoOff(pDb, maker.undoOff);
  KaDbObjectPtr pEntry = maker.make();
  pRoot->upgradeOpen();
  cache = pRoot->setAt(KaString(key), pEntry.get());
  if (maker.fill)
    maker.fill(pEntry.get());
  return cache;
}

KaDbObjectId tableIdOf(const KaDbDatabase* pDb, Slots::TableSlot slot)
{
  return KaDbDatabaseImpl::getImpl(pDb)->m_tableIds[slot];
}

// A standard record cached in the record: the cache while it is live, otherwise the table is opened
// (its open errors pass through) and asked; asking needs the table classes.
KaDbObjectId cachedRecord(KaDbDatabase* pDb, Slots::CachedSlot slot, Slots::TableSlot table, const wchar_t* operation,
                          const wchar_t* what)
{
  const KaDbObjectId cached = KaDbDatabaseImpl::getImpl(pDb)->m_cachedIds[slot];
  if (isLive(cached))
    return cached;
  KaDbObjectPtr pTable = tableIdOf(pDb, table).safeOpenObject(KaDb::kForRead);
  waitsFor(operation, what);
}

void checkOrthoView(KaDb::OrthographicView view)
{
  if (view < KaDb::kTopView || view > KaDb::kRightView)
    throw KaError(eInvalidInput);
}
} // namespace

KaDbObjectId KaDbDatabase::getBlockTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kBlockTable];
}

KaDbObjectId KaDbDatabase::getDimStyleTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kDimStyleTable];
}

KaDbObjectId KaDbDatabase::getLayerTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kLayerTable];
}

KaDbObjectId KaDbDatabase::getLinetypeTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kLinetypeTable];
}

KaDbObjectId KaDbDatabase::getTextStyleTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kTextStyleTable];
}

KaDbObjectId KaDbDatabase::getUCSTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kUCSTable];
}

KaDbObjectId KaDbDatabase::getViewTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kViewTable];
}

KaDbObjectId KaDbDatabase::getViewportTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kViewportTable];
}

KaDbObjectId KaDbDatabase::getRegAppTableId() const
{
  return m_pDbImpl->m_tableIds[Slots::kRegAppTable];
}

KaDbObjectId KaDbDatabase::getNamedObjectsDictionaryId() const
{
  return m_pDbImpl->m_namedObjectsDictId;
}

KaDbObjectId KaDbDatabase::xrefBlockId() const
{
  return m_pDbImpl->m_xrefBlockId;
}

KaDbObjectId KaDbDatabase::getModelSpaceId()
{
  return cachedRecord(this, Slots::kModelSpace, Slots::kBlockTable, L"getModelSpaceId", L"KaDbBlockTable");
}

KaDbObjectId KaDbDatabase::getPaperSpaceId()
{
  KaDbObjectPtr pTable = getBlockTableId().safeOpenObject(KaDb::kForRead);
  waitsFor(L"getPaperSpaceId", L"KaDbBlockTable");
}

KaDbObjectId KaDbDatabase::getLayerZeroId()
{
  return cachedRecord(this, Slots::kLayerZero, Slots::kLayerTable, L"getLayerZeroId", L"KaDbLayerTable");
}

KaDbObjectId KaDbDatabase::getLayerDefpointsId(bool)
{
  const KaDbObjectId cached = m_pDbImpl->m_cachedIds[Slots::kLayerDefpoints];
  if (isLive(cached))
    return cached;
  waitsFor(L"getLayerDefpointsId", L"KaDbSymUtil::getLayerId and KaDbLayerTableRecord");
}

KaDbObjectId KaDbDatabase::getLayerZuzoId(int type, bool)
{
  if (type != 0 && type != 1)
    throw KaError(eInvalidInput);
  waitsFor(L"getLayerZuzoId", L"KaDbSymUtil::getLayerId and KaDbLayerTableRecord");
}

KaDbObjectId KaDbDatabase::getRegAppAcadId()
{
  return cachedRecord(this, Slots::kRegAppAcad, Slots::kRegAppTable, L"getRegAppAcadId", L"KaDbRegAppTable");
}

KaDbObjectId KaDbDatabase::getLinetypeContinuousId()
{
  return cachedRecord(this, Slots::kLinetypeContinuous, Slots::kLinetypeTable, L"getLinetypeContinuousId",
                      L"KaDbLinetypeTable");
}

KaDbObjectId KaDbDatabase::getLinetypeByLayerId()
{
  return cachedRecord(this, Slots::kLinetypeByLayer, Slots::kLinetypeTable, L"getLinetypeByLayerId",
                      L"KaDbLinetypeTable");
}

KaDbObjectId KaDbDatabase::getLinetypeByBlockId()
{
  return cachedRecord(this, Slots::kLinetypeByBlock, Slots::kLinetypeTable, L"getLinetypeByBlockId",
                      L"KaDbLinetypeTable");
}

namespace
{
KaDbObjectId cachedMaterial(KaDbDatabaseImpl* pImpl, Slots::CachedSlot slot, const wchar_t* operation)
{
  const KaDbObjectId cached = pImpl->m_cachedIds[slot];
  if (isLive(cached))
    return cached;
  waitsFor(operation, L"kadbVerifyDefMaterials and KaDbMaterial");
}
} // namespace

KaDbObjectId KaDbDatabase::byLayerMaterialId()
{
  return cachedMaterial(m_pDbImpl, Slots::kMaterialByLayer, L"byLayerMaterialId");
}

KaDbObjectId KaDbDatabase::byBlockMaterialId()
{
  return cachedMaterial(m_pDbImpl, Slots::kMaterialByBlock, L"byBlockMaterialId");
}

KaDbObjectId KaDbDatabase::globalMaterialId()
{
  return cachedMaterial(m_pDbImpl, Slots::kMaterialGlobal, L"globalMaterialId");
}

KaDbObjectId KaDbDatabase::getTextStyleStandardId() const
{
  KaDbObjectPtr pTable = getTextStyleTableId().safeOpenObject(KaDb::kForRead);
  waitsFor(L"getTextStyleStandardId", L"KaDbTextStyleTable");
}

KaDbObjectId KaDbDatabase::getDimStyleStandardId() const
{
  KaDbObjectPtr pTable = getDimStyleTableId().openObject(KaDb::kForRead);
  if (pTable.isNull())
    return KaDbObjectId();
  waitsFor(L"getDimStyleStandardId", L"KaDbDimStyleTable");
}

KaDbObjectId KaDbDatabase::getGroupDictionaryId(bool createIfNotFound)
{
  EntryMaker maker;
  maker.undoOff = false;
  return namedEntry(this, Slots::kGroupDict, L"ACAD_GROUP", createIfNotFound, maker);
}

KaDbObjectId KaDbDatabase::getMLStyleDictionaryId(bool createIfNotFound)
{
  EntryMaker maker;
  maker.undoOff = false;
  KaRxObjectPtr pStyle;
  // The style comes first, so that a drawing is left as it was when it cannot be made.
  maker.make = [&] {
    // The cached "ByLayer" linetype, looked up again when stale: an erased one would leave the style
    // pointing at nothing.
    const KaDbObjectId cached = m_pDbImpl->m_cachedIds[Slots::kLinetypeByLayer];
    const KaDbObjectId byLayer = isLive(cached) ? cached : getLinetypeByLayerId();
    pStyle = KaRxObjectPtr(KaDbUtils::createDefaultMlineStyle(byLayer));
    return KaDbObjectPtr(KaDbDictionary::createObject());
  };
  maker.fill = [&](KaDbObject* pDict) {
    static_cast<KaDbDictionary*>(pDict)->setAt(KaString(L"Standard"), KaDbObjectPtr(pStyle).get());
  };
  return namedEntry(this, Slots::kMLStyleDict, L"ACAD_MLINESTYLE", createIfNotFound, maker);
}

KaDbObjectId KaDbDatabase::getLayoutDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kLayoutDict, L"ACAD_LAYOUT", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getPlotSettingsDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kPlotSettingsDict, L"ACAD_PLOTSETTINGS", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getColorDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kColorDict, L"ACAD_COLOR", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getTableStyleDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kTableStyleDict, L"ACAD_TABLESTYLE", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getMLeaderStyleDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kMLeaderStyleDict, L"ACAD_MLEADERSTYLE", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getDetailViewStyleDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kDetailViewStyleDict, L"ACAD_DETAILVIEWSTYLE", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getSectionViewStyleDictionaryId(bool createIfNotFound)
{
  return namedEntry(this, Slots::kSectionViewStyleDict, L"ACAD_SECTIONVIEWSTYLE", createIfNotFound);
}

KaDbObjectId KaDbDatabase::getMaterialDictionaryId(bool createIfNotFound)
{
  EntryMaker maker;
  // Refused before anything is made: the dictionary alone, without its default materials, is no repair.
  maker.make = []() -> KaDbObjectPtr { waitsFor(L"getMaterialDictionaryId", L"kadbCreateDefMaterials and KaDbMaterial"); };
  return namedEntry(this, Slots::kMaterialDict, L"ACAD_MATERIAL", createIfNotFound, maker);
}

KaDbObjectId KaDbDatabase::getVisualStyleDictionaryId(bool createIfNotFound)
{
  EntryMaker maker;
  maker.make = []() -> KaDbObjectPtr {
    waitsFor(L"getVisualStyleDictionaryId", L"kadbVerifyDefVisualStyles and KaDbVisualStyle");
  };
  return namedEntry(this, Slots::kVisualStyleDict, L"ACAD_VISUALSTYLE", createIfNotFound, maker);
}

KaDbObjectId KaDbDatabase::getScaleListDictionaryId(bool createIfNotFound)
{
  KaDbHardPointerId& cache = m_pDbImpl->m_dictionaryIds[Slots::kScaleListDict];
  if (isLive(cache))
    return cache;
  KaDbDictionaryPtr pRoot = openNamedObjects(m_pDbImpl, false);
  cache = pRoot->getAt(KaString(L"ACAD_SCALELIST"));
  if (!createIfNotFound)
    return cache;
  if (isLive(cache))
  {
    KaDbDictionaryPtr pList = KaDbDictionary::cast(cache.openObject(KaDb::kForRead).get());
    if (!pList.isNull() && pList->numEntries() > 0)
      return cache;
  }
  // An empty or foreign entry is replaced by a list of the default scales, which needs the scale classes.
  waitsFor(L"getScaleListDictionaryId", L"kadbInitializeAnnotationScales and KaDbScale");
}

KaDbObjectId KaDbDatabase::getPlotStyleNameDictionaryId(bool createIfNotFound)
{
  EntryMaker maker;
  maker.quietOpen = true;
  maker.make = [] { return KaDbObjectPtr(KaDbDictionaryWithDefault::createObject()); };
  maker.fill = [](KaDbObject* pObject) {
    KaDbDictionaryWithDefault* pDict = static_cast<KaDbDictionaryWithDefault*>(pObject);
    KaDbPlaceHolderPtr pNormal = KaDbPlaceHolder::createObject();
    pDict->setDefaultId(pDict->setAt(KaString(L"Normal"), pNormal.get()));
  };
  return namedEntry(this, Slots::kPlotStyleNameDict, L"ACAD_PLOTSTYLENAME", createIfNotFound, maker);
}

KaDbObjectId KaDbDatabase::getPointCloudDictionaryId()
{
  EntryMaker maker;
  maker.quietOpen = true;
  return namedEntry(this, Slots::kPointCloudDict, L"ACAD_POINTCLOUD_DICT", true, maker);
}

KaDbObjectId KaDbDatabase::getSectionManager() const
{
  return openNamedObjects(m_pDbImpl, false)->getAt(KaString(L"ACAD_SECTION_MANAGER"));
}

KaDbObjectId KaDbDatabase::dataLinkDictionaryId() const
{
  return openNamedObjects(m_pDbImpl, false)->getAt(KaString(L"ACAD_DATALINK"));
}

KaDbDictionaryPtr KaDbDatabase::dataLinkDictionary(KaDb::OpenMode mode)
{
  KaDbDictionaryPtr pRoot = openNamedObjects(m_pDbImpl, false);
  KaDbObjectId id = pRoot->getAt(KaString(L"ACAD_DATALINK"));
  if (id.isNull() && mode == KaDb::kForWrite)
  {
    KaDbDictionaryPtr pNew = KaDbDictionary::createObject();
    pRoot->upgradeOpen();
    id = pRoot->setAt(KaString(L"ACAD_DATALINK"), pNew.get());
    pNew->setTreatElementsAsHard(true);
  }
  if (id.isNull())
    return KaDbDictionaryPtr();
  return KaDbDictionaryPtr(id.safeOpenObject(mode));
}

void KaDbDatabase::updateExt(bool)
{
  waitsFor(L"updateExt", L"the extents of KaDbBlockTableRecord");
}

KaGePoint3d KaDbDatabase::getUCSBASEORG(KaDb::OrthographicView view) const
{
  checkOrthoView(view);
  switch (view)
  {
  case KaDb::kTopView:
    return m_pDbImpl->getUCSORGTOP();
  case KaDb::kBottomView:
    return m_pDbImpl->getUCSORGBOTTOM();
  case KaDb::kFrontView:
    return m_pDbImpl->getUCSORGFRONT();
  case KaDb::kBackView:
    return m_pDbImpl->getUCSORGBACK();
  case KaDb::kLeftView:
    return m_pDbImpl->getUCSORGLEFT();
  default:
    return m_pDbImpl->getUCSORGRIGHT();
  }
}

KaGePoint3d KaDbDatabase::getPUCSBASEORG(KaDb::OrthographicView view) const
{
  checkOrthoView(view);
  switch (view)
  {
  case KaDb::kTopView:
    return m_pDbImpl->getPUCSORGTOP();
  case KaDb::kBottomView:
    return m_pDbImpl->getPUCSORGBOTTOM();
  case KaDb::kFrontView:
    return m_pDbImpl->getPUCSORGFRONT();
  case KaDb::kBackView:
    return m_pDbImpl->getPUCSORGBACK();
  case KaDb::kLeftView:
    return m_pDbImpl->getPUCSORGLEFT();
  default:
    return m_pDbImpl->getPUCSORGRIGHT();
  }
}

void KaDbDatabase::setUCSBASEORG(KaDb::OrthographicView view, const KaGePoint3d&)
{
  checkOrthoView(view);
  waitsFor(L"setUCSBASEORG", L"the validating header setters");
}

void KaDbDatabase::setPUCSBASEORG(KaDb::OrthographicView view, const KaGePoint3d&)
{
  checkOrthoView(view);
  waitsFor(L"setPUCSBASEORG", L"the validating header setters");
}

KaDbObjectId KaDbDatabase::tablestyle()
{
  waitsFor(L"tablestyle", L"kadbVerifyDefTableStyle and KaDbTableStyle");
}

void KaDbDatabase::setTablestyle(const KaDbObjectId&)
{
  waitsFor(L"setTablestyle", L"the validating header setters");
}

KaDbObjectId KaDbDatabase::mleaderstyle()
{
  if (!usingCoreOnly())
    waitsFor(L"mleaderstyle", L"kadbVerifyDefMLeaderStyle of the entity module");
  return m_pDbImpl->getCMLEADERSTYLE();
}

KaDbObjectId KaDbDatabase::detailViewStyle() const
{
  return m_pDbImpl->getCVIEWDETAILSTYLE();
}

void KaDbDatabase::setDetailViewStyle(const KaDbObjectId&)
{
  waitsFor(L"setDetailViewStyle", L"the validating header setters");
}

KaDbObjectId KaDbDatabase::sectionViewStyle() const
{
  return m_pDbImpl->getCVIEWSECTIONSTYLE();
}

void KaDbDatabase::setSectionViewStyle(const KaDbObjectId&)
{
  waitsFor(L"setSectionViewStyle", L"the validating header setters");
}

KaDb::LineWeight KaDbDatabase::getNearestLineWeight(int weight)
{
  // Indexes 0 to 23 of the one-byte lineweight index are the standard lineweights in ascending order.
  constexpr signed char kLast = 23;
  if (weight <= 0)
    return KaDbUtils::lineWeightByIndex(0);
  if (weight >= KaDbUtils::lineWeightByIndex(kLast))
    return KaDbUtils::lineWeightByIndex(kLast);
  signed char i = 1;
  while (KaDbUtils::lineWeightByIndex(i) < weight)
    ++i;
  const int entry = KaDbUtils::lineWeightByIndex(i);
  const int before = KaDbUtils::lineWeightByIndex(static_cast<signed char>(i - 1));
  return weight < (before + entry + 1) / 2 ? static_cast<KaDb::LineWeight>(before)
                                           : static_cast<KaDb::LineWeight>(entry);
}

bool KaDbDatabase::isValidLineWeight(int weight)
{
  if (weight == KaDb::kLnWtByLayer || weight == KaDb::kLnWtByBlock || weight == KaDb::kLnWtByLwDefault)
    return true;
  for (signed char i = 0; i <= 23; ++i)
    if (KaDbUtils::lineWeightByIndex(i) == weight)
      return true;
  return false;
}

KaDbObjectId KaDbDatabase::missingLineType(KaDbAuditInfo* pAuditInfo, bool fix, KaDbHostAppServices* pHostApp,
                                           KaDbObject* pLinetypeTable, const KaString& name, const KaString&)
{
  // Refused before the report, so that no repair is counted that was not made.
  if (fix)
    waitsFor(L"missingLineType", L"KaDbLinetypeTableRecord");
  if (pAuditInfo)
  {
    pAuditInfo->errorsFound(1);
    const KaString value = pHostApp ? pHostApp->formatMessage(524, name.c_str()) : name;
    const KaString created = pHostApp ? pHostApp->formatMessage(581) : KaString();
    pAuditInfo->printError(pLinetypeTable, value, KaString(), created);
  }
  return KaDbObjectId();
}

KaDbDictionaryVarPtr kaDbGetDictionaryVar(KaDbDatabase* pDb, const KaString& name, KaDb::OpenMode mode)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  // An empty name would be stored under a made-up anonymous key that no later look-up finds.
  if (name.isEmpty())
    throw KaError(eInvalidInput);
  KaDbDictionaryPtr pRoot = openNamedObjects(KaDbDatabaseImpl::getImpl(pDb), false);
  const KaString varsKey(L"AcDbVariableDictionary");
  const KaDbObjectId varsId = pRoot->getAt(varsKey);
  const bool forWrite = mode == KaDb::kForWrite;
  KaDbDictionaryPtr pVars;
  KaDbObjectPtr pVar;
  if (!varsId.isNull())
  {
    pVars = KaDbDictionaryPtr(varsId.safeOpenObject(KaDb::kForRead));
    // A variable that exists but cannot be opened is an error, never a reason to replace it.
    const KaDbObjectId varId = pVars->getAt(name);
    if (!varId.isNull())
      pVar = varId.safeOpenObject(mode);
  }
  else if (forWrite)
  {
    pVars = KaDbDictionary::createObject();
    pRoot->upgradeOpen();
    pRoot->setAt(varsKey, pVars.get());
  }
  if (pVar.isNull() && forWrite)
  {
    KaDbDictionaryVarPtr pNew = KaDbDictionaryVar::createObject();
    pVars->upgradeOpen();
    pVars->setAt(name, pNew.get());
    return pNew;
  }
  return pVar.isNull() ? KaDbDictionaryVarPtr() : KaDbDictionaryVarPtr(pVar);
}

namespace
{
KaDbDatabaseImpl* rawImpl(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return KaDbDatabaseImpl::getImpl(pDb);
}
} // namespace

void kaDbSetDWGCODEPAGE(KaDbDatabase* pDb, KaCodePageId value)
{
  rawImpl(pDb)->setDWGCODEPAGE(value);
}

void kaDbSetTDUCREATE(KaDbDatabase* pDb, const KaDbDate& value)
{
  rawImpl(pDb)->setTDUCREATE(value);
}

void kaDbSetTDUUPDATE(KaDbDatabase* pDb, const KaDbDate& value)
{
  rawImpl(pDb)->setTDUUPDATE(value);
}

void kaDbSetTDINDWG(KaDbDatabase* pDb, const KaDbDate& value)
{
  rawImpl(pDb)->setTDINDWG(value);
}

void kaDbSetTDUSRTIMER(KaDbDatabase* pDb, const KaDbDate& value)
{
  rawImpl(pDb)->setTDUSRTIMER(value);
}

void kaDbSetPSTYLEMODE(KaDbDatabase* pDb, bool value)
{
  rawImpl(pDb)->setPSTYLEMODE(value);
}

void kaDbSetUCSORG(KaDbDatabase* pDb, const KaGePoint3d& value)
{
  rawImpl(pDb)->setUCSORG(value);
}

void kaDbSetUCSXDIR(KaDbDatabase* pDb, const KaGeVector3d& value)
{
  rawImpl(pDb)->setUCSXDIR(value);
}

void kaDbSetUCSYDIR(KaDbDatabase* pDb, const KaGeVector3d& value)
{
  rawImpl(pDb)->setUCSYDIR(value);
}

void kaDbSetPUCSORG(KaDbDatabase* pDb, const KaGePoint3d& value)
{
  rawImpl(pDb)->setPUCSORG(value);
}

void kaDbSetPUCSXDIR(KaDbDatabase* pDb, const KaGeVector3d& value)
{
  rawImpl(pDb)->setPUCSXDIR(value);
}

void kaDbSetPUCSYDIR(KaDbDatabase* pDb, const KaGeVector3d& value)
{
  rawImpl(pDb)->setPUCSYDIR(value);
}

// ---- End of standard object ids ----

// Reading, writing and auditing

void KaDbDatabase::readFile(KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                            const KaString& password, bool allowCPConversion)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  KaDbIOModule* pModule = KaDbIOModule::load();
  struct RecoverScope
  {
    KaDbDatabaseImpl* pImpl;
    ~RecoverScope() { pImpl->m_pRecoverInfo = nullptr; }
  } scope{m_pDbImpl};
  m_pDbImpl->m_pRecoverInfo = pAuditInfo;
  pModule->readFile(this, pStream, partialLoad, pAuditInfo, password, allowCPConversion);
}

KaDbAuditInfo* KaDbDatabase::auditInfo() const
{
  return m_pDbImpl->m_pRecoverInfo;
}

void KaDbDatabase::writeFile(KaStreamBuf* pStream, KaDb::SaveType saveType, KaDb::DwgVersion version,
                             bool saveThumbnail, int dxfPrecision)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  KaDbIOModule* pModule = KaDbIOModule::load();
  m_pDbImpl->m_saveType = saveType;
  pModule->writeFile(this, pStream, saveType, version, saveThumbnail, dxfPrecision);
}

void KaDbDatabase::save(KaStreamBuf* pStream, bool saveThumbnail)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  const bool incremental = IncSaveNamespace::isIncrementalSave(this, pStream);
  struct SaveScope
  {
    KaDbDatabaseImpl* pImpl;
    ~SaveScope()
    {
      pImpl->m_bIncrementalSave = false;
      pImpl->m_bSaving = false;
    }
  } scope{m_pDbImpl};
  m_pDbImpl->m_bIncrementalSave = incremental;
  m_pDbImpl->m_bSaving = true;
  writeFile(pStream, KaDb::kDwg, KaDb::kDHL_2018, saveThumbnail, 16);
}

void KaDbDatabase::save(const KaString& path, bool saveThumbnail)
{
  // Only an existing file: a mistyped path must not leave an empty file behind.
  KaRxSystemServices* pSystem = karxSystemServices();
  KaSmartPtr<KaStreamBuf> pStream;
  if (pSystem)
    pStream = pSystem->createFile(path, Zev::kFileRead | Zev::kFileWrite, Zev::kShareDenyReadWrite,
                                  Zev::kOpenExisting);
  if (pStream.isNull())
    throw KaError_CantOpenFile(path);
  constexpr KaUInt32 kFileHeaderSize = 24;
  if (pStream->length() <= kFileHeaderSize)
    throw KaError(eInvalidInput, KaString(L"Can't save incrementally to an empty stream!"));
  KaUInt8 header[kFileHeaderSize];
  pStream->seek(0, KaDb::kSeekFromStart);
  pStream->getBytes(header, kFileHeaderSize);
  pStream->seek(0, KaDb::kSeekFromStart);
  if (header[0] != 'A' || header[1] != 'C')
    throw KaError(eInvalidInput, KaString(L"Can't save incrementally to a non-dwg stream!"));
  if (!(m_pDbImpl->m_fileName == path))
    throw KaError(eInvalidInput, KaString(L"Can't save incrementally using the specified path!"));
  save(pStream.get(), saveThumbnail);
}

void KaDbDatabase::closeInput()
{
  if (m_pDbImpl->m_pFilerController.isNull())
    return;
  // The controller drops itself from the database once the load is finished.
  KaSmartPtr<KaDbFilerController> pController(static_cast<KaDbFilerController*>(m_pDbImpl->m_pFilerController.get()));
  pController->closeInput();
}

void KaDbDatabase::auditDatabase(KaDbAuditInfo* pAuditInfo)
{
  if (!pAuditInfo)
    throw KaError(eNullObjectPointer);
  closeInput();
  {
    // A module that throws halfway leaves no half-made repairs behind.
    KaDbTransactionWrapper transaction(this);
    KaDbEntitiesModule::load()->auditDatabase(this, pAuditInfo);
    transaction.endTransaction();
  }
  // Without host services of its own the database formats through the audit context's.
  KaDbBaseHostAppServices* pHost = appServices();
  if (!pHost)
    pHost = pAuditInfo->hostAppServices();
  if (!pHost)
    return;
  const int nAudited = static_cast<int>(approxNumObjects());
  pAuditInfo->printInfo(pHost->formatMessage(518, nAudited));
  pAuditInfo->printInfo(pHost->formatMessage(519, pAuditInfo->numErrors(), pAuditInfo->numFixes()));
}

KaResult KaDbDatabase::dwgInFields(KaDbDwgFiler* pFiler)
{
  KaDbHeaderLoadInfo loadInfo;
  return m_pDbImpl->dwgInFields(pFiler, &loadInfo);
}

void KaDbDatabase::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  KaDbHostAppServices* pHost = appServices();
  if (!pFiler || !pHost)
    throw KaError(eNullObjectPointer);
  const KaDbKey* pKey = pHost->key();
  if (!pKey)
    throw KaError(eNullObjectPointer, KaString(L"header filer"));
  pKey->KaDbDatabase_dwgOutFields(this, pFiler);
}

KaString KaDbDatabase::getFilename() const
{
  return m_pDbImpl->m_fileName;
}

void KaDbDatabase::setFilename(const KaString& fileName)
{
  m_pDbImpl->m_fileName = fileName;
}

KaString KaDbDatabase::originalFilename() const
{
  return m_pDbImpl->m_originalFileName;
}

void KaDbDatabase::setSecurityParams(const KaSecurityParams& params, bool)
{
  m_pDbImpl->m_securityParams = params;
}

bool KaDbDatabase::securityParams(KaSecurityParams& params) const
{
  params = m_pDbImpl->m_securityParams;
  return params.nFlags != 0 && !params.password.isEmpty();
}

bool KaDbDatabase::isPerObjectConverting() const
{
  return !m_pDbImpl->m_pFilerController.isNull();
}

bool KaDbDatabase::isPartiallyOpened() const
{
  if (m_pDbImpl->m_pFilerController.isNull())
    return false;
  return static_cast<KaDbFilerController*>(m_pDbImpl->m_pFilerController.get())->isPartiallyOpened();
}

void KaDbDatabase::loadLineTypeFile(const KaString&, const KaString&, int, int)
{
  throw KaError(eNotImplementedYet, KaString(L"linetype file parser"));
}

// ---- Purge ----
// The controller outlives the reading of the marks: its destruction clears them.

void KaDbDatabase::purge(KaDbObjectIdArray& ids)
{
  if (ids.empty())
    return;
  KaStaticRxObject<KaDbPurgeController> controller;
  KaStaticRxObject<KaDbPurgeFiler> filer;
  controller.purge(this, &filer);
  KaDbObjectIdArray kept;
  for (const KaDbObjectId& id : ids)
    if (!id.isNull() && id.originalDatabase() == this && !id->isSet(kStubHardReferenced))
      kept.append(id);
  ids = kept;
}

void KaDbDatabase::purge(KaDbObjectIdGraph& graph)
{
  if (graph.isEmpty())
    return;
  for (int i = 0; i < graph.numNodes(); ++i)
    graph.idNode(i);
  KaStaticRxObject<KaDbPurgeController> controller;
  KaStaticRxObject<KaDbPurgeFiler> filer;
  filer.setGraph(&graph);
  controller.purge(this, &filer);
  filer.setGraph(nullptr);

  // A node is needed when something outside the graph needs it, or when it stands for no object of
  // this database (those are not ours to purge). A needed node passes the mark on along its edges and
  // leaves the graph; a pass that takes nothing out ends it.
  const auto needed = [this](const KaDbObjectIdGraphNode* pNode) {
    const KaDbObjectId id = pNode->id();
    return id.isNull() || id.originalDatabase() != this || id->isSet(kStubHardReferenced);
  };
  for (bool changed = true; changed;)
  {
    changed = false;
    for (int i = graph.numNodes() - 1; i >= 0; --i)
    {
      KaDbObjectIdGraphNode* pNode = graph.idNode(i);
      if (!needed(pNode))
        continue;
      for (int j = 0; j < pNode->numOut(); ++j)
      {
        auto* pTo = dynamic_cast<KaDbObjectIdGraphNode*>(pNode->out(j));
        KaDbStub* pStub = pTo ? static_cast<KaDbStub*>(pTo->id()) : nullptr;
        if (pStub && pStub->database() == this)
          pStub->setFlags(kStubHardReferenced, true);
      }
      graph.delNode(pNode);
      changed = true;
    }
  }
}

void KaDbDatabase::countHardReferences(const KaDbObjectIdArray& ids, KaUInt32* pCounts)
{
  if (!pCounts || ids.empty())
    return;
  KaStaticRxObject<KaDbPurgeController> controller;
  KaStaticRxObject<KaDbCountFiler> filer;
  filer.init(ids, pCounts);
  controller.purge(this, &filer);
}

void kaDbMakeDBR(KaDbDatabase* pDb, KaDbObject* pObject, KaDbHandle& handle)
{
  if (handle.isNull())
    handle = KaDbDatabaseImpl::getImpl(pDb)->getNextAvailableHandle();
  KaDbObjectId id = pDb->getKaDbObjectId(handle, true);
  id.bindObject(pObject);
}

namespace
{
KaSmartPtr<KaProxyClass> proxyOf(const KaRxClass* pClass)
{
  if (auto* pProxy = dynamic_cast<const KaProxyClass*>(pClass))
    return KaSmartPtr<KaProxyClass>(const_cast<KaProxyClass*>(pProxy));
  KaSmartPtr<KaProxyClass> pRecord(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
  pRecord->copyFrom(pClass);
  return pRecord;
}
} // namespace

void kaDbTrackClass(KaDbDatabase* pDb, const KaDbObject* pObject)
{
  KaRxClass* pClass = pObject->isA();
  if (!pClass || pClass == KaDbObject::desc() || pClass == KaViVezaClassTable::desc(L"KaDbEntity"))
    throw KaError(eNoClassId);
  if (KaDbDwgClassMap::has(pClass))
    return;
  // Proxies stand for the class they carry; that arrives with proxy objects.
  KaRxClassesDictionaryImpl& classes = KaDbDatabaseImpl::getImpl(pDb)->classList();
  if (classes.has(pClass->name()))
    return;
  classes.putAt(pClass->name(), proxyOf(pClass).get());
  // The file's class section no longer matches the drawing.
  if (KaDwgR18IncrementalInfo* pInfo = KaDbDatabaseImpl::getImpl(pDb)->m_pIncrementalInfo.get())
    pInfo->setClassesChanged();
}

void kaDbAppendClass(KaDbDatabase* pDb, int classNumber, KaProxyClass* pClass)
{
  if (!pClass)
    throw KaError(eNullObjectPointer);
  // A number from a file beyond what the format can hold must not make the list grow without bound.
  if (classNumber < 500 || classNumber > kKaDbMaxClassNumber)
    throw KaError(eOutOfRange, KaString().format(L"class number %d", classNumber));
  KaRxClassesDictionaryImpl& classes = KaDbDatabaseImpl::getImpl(pDb)->classList();
  // Numbers a file skips get records that stand for no class (no name, no objects): an object naming
  // one is refused instead of being read as some other class.
  while (static_cast<int>(classes.itemCount()) + 500 < classNumber)
  {
    KaSmartPtr<KaProxyClass> pPlaceholder(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    pPlaceholder->setNumObjects(0);
    classes.appendUnnamed(pPlaceholder.get());
  }
  if (classes.has(pClass->name()))
    classes.appendAgain(pClass->name());
  else
    classes.putAt(pClass->name(), pClass);
}

void kaDbAppendClass(KaDbDatabase* pDb, const KaRxClass* pClass, bool moveToEnd)
{
  KaRxClassesDictionaryImpl& classes = KaDbDatabaseImpl::getImpl(pDb)->classList();
  if (classes.has(pClass->name()))
  {
    if (moveToEnd)
      classes.appendAgain(pClass->name());
    return;
  }
  classes.putAt(pClass->name(), proxyOf(pClass).get());
}

KaSmartPtr<KaRxClass> kaDbGetClassAt(KaDbDatabase* pDb, const KaString& className)
{
  KaRxObjectPtr p = KaDbDatabaseImpl::getImpl(pDb)->classList().getAt(className);
  return KaSmartPtr<KaRxClass>(static_cast<KaRxClass*>(p.get()));
}

void kaDbRemoveAllClasses(KaDbDatabase* pDb)
{
  KaDbDatabaseImpl::getImpl(pDb)->classList().removeAll();
}

// ---- Dimension variables ----

namespace
{
constexpr int kFirstDimensionOpcode = 375;

enum DimensionIndex
{
#define KA_DB_DIMENSION_INDEX(Name, name, ...) kDimension_##name,
  KA_DIMENSION_VARIABLES(KA_DB_DIMENSION_INDEX)
#undef KA_DB_DIMENSION_INDEX
};

bool isDimensionOpcode(int opcode)
{
  return opcode >= kFirstDimensionOpcode && opcode < kFirstDimensionOpcode + KaDimensionInfo::kCount;
}

// Exact comparison: reals with no tolerance (a NaN never equals), colours with names and books.
template <class T>
bool sameDimensionValue(const T& a, const T& b)
{
  return a == b;
}

template <class T>
void writeDimensionValue(KaDbDwgFiler* pFiler, const T& value)
{
  if constexpr (std::is_same_v<T, bool>)
    pFiler->wrBool(value);
  else if constexpr (std::is_same_v<T, double>)
    pFiler->wrDouble(value);
  else if constexpr (std::is_same_v<T, KaString>)
    pFiler->wrString(value);
  else if constexpr (std::is_same_v<T, KaCmColor>)
    value.dwgOut(pFiler);
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    pFiler->wrHardPointerId(value);
  else if constexpr (std::is_same_v<T, KaUInt8>)
    pFiler->wrInt8(static_cast<KaInt8>(value));
  else
    pFiler->wrInt16(static_cast<KaInt16>(value)); // short, unsigned short, lineweight
}

template <class T>
T readDimensionValue(KaDbDwgFiler* pFiler)
{
  if constexpr (std::is_same_v<T, bool>)
    return pFiler->rdBool();
  else if constexpr (std::is_same_v<T, double>)
    return pFiler->rdDouble();
  else if constexpr (std::is_same_v<T, KaString>)
    return pFiler->rdString();
  else if constexpr (std::is_same_v<T, KaCmColor>)
  {
    KaCmColor colour;
    colour.dwgIn(pFiler);
    return colour;
  }
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    return pFiler->rdHardPointerId();
  else if constexpr (std::is_same_v<T, KaUInt8>)
    return static_cast<KaUInt8>(pFiler->rdInt8());
  else
    return static_cast<T>(pFiler->rdInt16());
}

// The write check, then the old value under the variable's opcode when undo is recording.
template <class T>
void recordDimensionChange(KaDbDatabase* pDb, int index, const T& oldValue)
{
  pDb->assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = pDb->undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(static_cast<KaInt16>(kFirstDimensionOpcode + index));
  writeDimensionValue(pFiler, oldValue);
}

void fireSysVarWillChange(KaDbDatabase* pDb, const KaString& name)
{
  if (KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource(); !pEvents.isNull())
    pEvents->fire_sysVarWillChange(pDb, name);
}

void fireSysVarChanged(KaDbDatabase* pDb, const KaString& name)
{
  if (KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource(); !pEvents.isNull())
    pEvents->fire_sysVarChanged(pDb, name);
}

void replayDimensionUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode)
{
  switch (opcode - kFirstDimensionOpcode)
  {
#define KA_DB_DIMENSION_REPLAY(Name, name, Type, ...)   \
  case kDimension_##name:                              \
    pDb->set##Name(readDimensionValue<Type>(pFiler));  \
    return;
    KA_DIMENSION_VARIABLES(KA_DB_DIMENSION_REPLAY)
#undef KA_DB_DIMENSION_REPLAY
  }
}
} // namespace

#define KA_DB_DEFINE_DIMENSION_ACCESSORS(Name, name, Type, Code, Imperial, Metric, Rule, ...)           \
  Type KaDbDatabase::name() const                                                                     \
  {                                                                                                   \
    return m_pDbImpl->dimensionInfo().name();                                                         \
  }                                                                                                   \
  void KaDbDatabase::set##Name(Type value)                                                            \
  {                                                                                                   \
    KaSysVarValidator<Type>(this, L## #name, value).Validate##Rule;                                   \
    KaDbDatabaseImpl* pImpl = m_pDbImpl;                                                              \
    if (sameDimensionValue(pImpl->dimensionInfo().name(), value))                                     \
      return;                                                                                         \
    const KaString upper = KaString(L## #name).makeUpper();                                           \
    recordDimensionChange(this, kDimension_##name, pImpl->dimensionInfo().name());                    \
    pImpl->fire_headerSysVarWillChange(this, upper);                                                  \
    pImpl->fire_headerSysVar_##name##_WillChange(this);                                               \
    fireSysVarWillChange(this, upper);                                                                \
    pImpl->dimensionInfo().set##Name(std::move(value));                                               \
    pImpl->fire_headerSysVarChanged(this, upper);                                                     \
    pImpl->fire_headerSysVar_##name##_Changed(this);                                                  \
    fireSysVarChanged(this, upper);                                                                   \
  }
KA_DIMENSION_VARIABLES(KA_DB_DEFINE_DIMENSION_ACCESSORS)
#undef KA_DB_DEFINE_DIMENSION_ACCESSORS

int KaDbDatabase::dimfit() const
{
  return m_pDbImpl->dimensionInfo().dimfit();
}

void KaDbDatabase::setDimfit(int value)
{
  m_pDbImpl->dimensionInfo().setDimfit(value);
}

int KaDbDatabase::dimunit() const
{
  return m_pDbImpl->dimensionInfo().dimunit();
}

void KaDbDatabase::setDimunit(int value)
{
  m_pDbImpl->dimensionInfo().setDimunit(value);
}

// ---- Units formatter ----
KaDbUnitsFormatter& KaDbDatabase::formatter()
{
  return m_pDbImpl->m_formatter;
}

// Application information and saved-by queries

KaSharedPtr<KaDbAppInfoRecordSet> KaDbDatabase::getAppInfo() const
{
  const auto& pData = m_pDbImpl->m_pAppInfo;
  return pData.isNull() ? KaSharedPtr<KaDbAppInfoRecordSet>() : pData->getRecordSet();
}

KaSharedPtr<KaDbAppInfoRecordSet> KaDbDatabase::getAppInfoHistory() const
{
  const auto& pData = m_pDbImpl->m_pAppInfoHistory;
  return pData.isNull() ? KaSharedPtr<KaDbAppInfoRecordSet>() : pData->getRecordSet();
}

KaString kaFileWasSavedByZevSoftware(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  return KaDwgWatermark::savedByText(KaDbDatabaseImpl::getImpl(pDb)->getDwgFileWasSavedByZevSoftware());
}

KaString kaPreviousProductInfo(KaDbDatabase* pDb, KaString* pSecond, KaString* pThird)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  KaString result;
  if (pSecond)
    pSecond->empty();
  if (pThird)
    pThird->empty();
  KaDbDictionaryPtr pRoot(KaDbDatabaseImpl::getImpl(pDb)->m_namedObjectsDictId.safeOpenObject(KaDb::kForRead));
  const KaDbObjectId entryId = pRoot->getAt(KaString(L"ACAD_CIP_PREVIOUS_PRODUCT_INFO"));
  if (entryId.isNull())
    return result;
  KaSmartPtr<KaDbXrecord> pXrec = KaDbXrecord::cast(entryId.openObject(KaDb::kForRead).get());
  if (pXrec.isNull())
    return result;
  KaResBufPtr pItem = pXrec->rbChain();
  if (pItem.isNull() || pItem->restype() != 300)
    return result;
  result = pItem->getString();
  pItem = pItem->next();
  if (!pItem.isNull() && pSecond)
  {
    if (pItem->restype() != 300)
      return result;
    *pSecond = pItem->getString();
  }
  if (!pItem.isNull())
    pItem = pItem->next();
  if (!pItem.isNull() && pThird && pItem->restype() == 300)
    *pThird = pItem->getString();
  return result;
}

KaSmartPtr<KaRxDictionaryIterator> kaDbGetDrawingClasses(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  return KaDbDatabaseImpl::getImpl(pDb)->classList().newIterator(KaRx::kDictCollated);
}
