#include "KaDbDatabase.h"
#include "KaDbDatabaseHelper.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDwgClassMap.h"
#include "KaDbFilerController.h"
#include "KaDbAuditInfo.h"
#include "KaDbEntitiesModule.h"
#include "KaDbHeaderLoadInfo.h"
#include "KaDbHostAppServices.h"
#include "KaDbIOModule.h"
#include "KaDbKey.h"
#include "KaDbPager.h"
#include "KaDbStubExt.h"
#include "KaDbStubExtFactory.h"
#include "KaDbTransactionReactor.h"
#include "KaDbUndoFilerImpl.h"
#include "TransChangesFlusher.h"
#include "KaProxyClass.h"
#include "KaRxEventImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDatabase, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbDatabaseHelper), kKaRxObjAttach););

namespace
{
KaSmartPtr<KaRxEventImpl> eventSource()
{
  try
  {
    return KaSmartPtr<KaRxEventImpl>(karxEvent().get());
  }
  catch (const KaError&)
  {
    return KaSmartPtr<KaRxEventImpl>();
  }
}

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
  if (KaSmartPtr<KaRxEventImpl> pEvent = eventSource(); !pEvent.isNull())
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
  kRedoGroupStart = -5
};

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
  default:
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

// Reading, writing and auditing

void KaDbDatabase::readFile(KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                            const KaString& password, bool allowCPConversion)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  KaDbIOModule::load()->readFile(this, pStream, partialLoad, pAuditInfo, password, allowCPConversion);
}

void KaDbDatabase::writeFile(KaStreamBuf* pStream, KaDb::SaveType saveType, KaDb::DwgVersion version,
                             bool saveThumbnail, int dxfPrecision)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  KaDbIOModule::load()->writeFile(this, pStream, saveType, version, saveThumbnail, dxfPrecision);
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
  // The audit belongs inside a transaction that is aborted when the module throws; transactions are
  // not built yet, so the module's repairs stand as it leaves them.
  KaDbEntitiesModule::load()->auditDatabase(this, pAuditInfo);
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
