#include "KaDbDatabaseImpl.h"
#include "KaDbIndexingMode.h"
#include "KaDbXrefDatabases.h"
#include "KaDbIdMapping.h"
#include "KaDbAuditSound.h"
#include "KaDbQuietOpen.h"
#include "KaDbDefaultContents.h"
#include "KaDbConversionMeter.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbHeaderLoadInfo.h"
#include "KaDbHostAppServices.h"
#include "KaDbKey.h"
#include "KaDbPager.h"
#include "KaDbStubExt.h"
#include "KaObjPageResolver.h"
#include "KaDbStubExtFactory.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbEntNextImpl.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaEntityContainer.h"
#include "KaDbFilingContext.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaDbTransactionReactor.h"
#include "KaDbUndoFiler.h"
#include "KaDbChangesFlusher.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace
{
std::atomic<KaUInt64> s_lastSerialNumber{0};
} // namespace

KaDbDatabaseImpl::KaDbDatabaseImpl() : m_serialNumber(++s_lastSerialNumber)
{
  m_stateFlags.store(kDbUndoFilerEnabled);
  m_pHandleTree = new KaHandleTree(kadbNewStubFactory().get());
  // Undo recording of the database itself starts when a new drawing's contents are in place.
  disableUndoRecording(true);
  m_mtNesting = 0;
}

void KaDbDatabaseImpl::setXrefIdMapping(KaDbDatabase* pDb, KaDbIdMapping* pMapping)
{
  KaDbDatabaseImpl* pImpl = getImpl(pDb);
  if (!pImpl)
    throw KaError(eNoDatabase);
  pImpl->m_pXrefIdMapping = KaRxObjectPtr(pMapping);
  pImpl->m_xrefBlockId = pMapping ? pMapping->insertingXrefBlockId() : KaDbObjectId();
}

KaDbIdMapping* KaDbDatabaseImpl::xrefIdMapping() const
{
  return static_cast<KaDbIdMapping*>(m_pXrefIdMapping.get());
}

KaDbDatabaseImpl::~KaDbDatabaseImpl()
{
  setGsNode(nullptr);
  m_bDestroying = true;
  // A controller that outlives the load must not reach back into a database that is gone.
  if (KaDbFilingContext* pController = KaDbFilingContext::ofObject(m_pFilerController.get()))
    pController->filingClearDatabase();
  m_pFilerController.release();
  destroyChangesFlusher();
  if (m_pPager)
    finalizePaging();
  m_pXrefIdMapping.release();
  // Deleting the tree frees every stub and with it every object of the drawing.
  delete m_pHandleTree;
  m_pHandleTree = nullptr;
  // An audit context that lives on must not take a later drawing's stub, made at a freed one's address, for
  // a record it found sound here.
  kaDbAuditForgetSound();
  if (KaDbStub* pOwnStub = m_id)
  {
    m_id.setNull();
    KaSmartPtr<KaDbStubFactory> pFactory = kadbNewStubFactory();
    pFactory->freeStub(pOwnStub);
  }
  m_pUndoFiler.release();
}

KaDbHandle KaDbDatabaseImpl::getNextAvailableHandle() const
{
  const KaDbHandle next = m_pHandleTree->nextAvailableHandle();
  return static_cast<KaUInt64>(m_handseed) > static_cast<KaUInt64>(next) ? m_handseed : next;
}

KaRxObject* KaDbDatabaseImpl::classAt(int classNumber) const
{
  if (classNumber < 500)
    return nullptr;
  return m_classes.getAt(static_cast<KaUInt32>(classNumber - 500)).get();
}

int KaDbDatabaseImpl::classCount() const
{
  return static_cast<int>(m_classes.itemCount());
}

KaDbUndoFiler* KaDbDatabaseImpl::getDbUndoFiler(bool create)
{
  // The database's own recording switch: a filer made earlier stays, but is not handed out.
  if (undoDisabledCount() > 0)
    return nullptr;
  if (m_pUndoFiler.isNull() && create && database())
    setCurrentUndoFiler(KaDbUndoFiler::create(database()).get());
  return static_cast<KaDbUndoFiler*>(m_pUndoFiler.get());
}

KaDbUndoFiler* KaDbDatabaseImpl::currentUndoFiler() const
{
  return static_cast<KaDbUndoFiler*>(m_pUndoFiler.get());
}

void KaDbDatabaseImpl::setCurrentUndoFiler(KaDbUndoFiler* pFiler)
{
  m_pUndoFiler = pFiler;
  kadbQuietConditionsChanged();
}

void KaDbDatabaseImpl::restoreUndoState(KaDbUndoFiler* pUndoFiler)
{
  setPerformingDbUndo(false);
  if (m_pUndoFiler.isNull())
    disableUndoRecording(false);
  else
    pUndoFiler->setRedoUndoFiler(currentUndoFiler());
  setCurrentUndoFiler(pUndoFiler);
}

void KaDbDatabaseImpl::destroyChangesFlusher()
{
  KaDbChangesFlusher* pFlusher = m_pChangesFlusher;
  m_pChangesFlusher = nullptr;
  delete pFlusher;
}

void KaDbDatabaseImpl::addTransactionReactor(KaDbTransactionReactor* pReactor)
{
  m_transactionReactors.append(pReactor);
}

void KaDbDatabaseImpl::removeTransactionReactor(KaDbTransactionReactor* pReactor)
{
  m_transactionReactors.remove(pReactor);
}

template <class Notify>
void KaDbDatabaseImpl::fireTransactionReactors(const Notify& notify)
{
  // A reactor removed by an earlier one in the same notification is not called any more.
  const auto snapshot = m_transactionReactors;
  for (KaDbTransactionReactor* pReactor : snapshot)
    if (m_transactionReactors.contains(pReactor))
      notify(pReactor);
}

void KaDbDatabaseImpl::fire_transactionAboutToStart(KaDbDatabase* pDb)
{
  fireTransactionReactors([&](KaDbTransactionReactor* r) { r->transactionAboutToStart(pDb); });
}

void KaDbDatabaseImpl::fire_transactionStarted(KaDbDatabase* pDb)
{
  fireTransactionReactors([&](KaDbTransactionReactor* r) { r->transactionStarted(pDb); });
}

void KaDbDatabaseImpl::fire_transactionAboutToEnd(KaDbDatabase* pDb)
{
  fireTransactionReactors([&](KaDbTransactionReactor* r) { r->transactionAboutToEnd(pDb); });
}

void KaDbDatabaseImpl::fire_transactionEnded(KaDbDatabase* pDb)
{
  fireTransactionReactors([&](KaDbTransactionReactor* r) { r->transactionEnded(pDb); });
}

void KaDbDatabaseImpl::fire_transactionAboutToAbort(KaDbDatabase* pDb)
{
  fireTransactionReactors([&](KaDbTransactionReactor* r) { r->transactionAboutToAbort(pDb); });
}

void KaDbDatabaseImpl::fire_transactionAborted(KaDbDatabase* pDb)
{
  fireTransactionReactors([&](KaDbTransactionReactor* r) { r->transactionAborted(pDb); });
}

void KaDbDatabaseImpl::fire_endCalledOnOutermostTransaction(KaDbDatabase* pDb)
{
  fireTransactionReactors([&](KaDbTransactionReactor* r) { r->endCalledOnOutermostTransaction(pDb); });
}

void KaDbDatabaseImpl::fire_objectIdSwapped(const KaDbObject* pObject, const KaDbObject* pOther, KaDbDatabase* pDb)
{
  fireTransactionReactors([&](KaDbTransactionReactor* r) { r->objectIdSwapped(pObject, pOther, pDb); });
}

void KaDbDatabaseImpl::updateTransactionLevels(KaDbObject* pObject, KaInt32 t)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (t < pImpl->transModifiedIn())
    pImpl->setTransModifiedIn(t);
  if (t < pImpl->transSavedIn())
  {
    if (!kadbIsDiffUndoEnabled())
    {
      pImpl->setTransSavedIn(t);
      return;
    }
    // The saved copy of the deeper level becomes its script record first.
    KaDbDatabase* pDb = pImpl->database();
    if (KaDbUndoFiler* pUndo = pDb ? getImpl(pDb)->currentUndoFiler() : nullptr)
      pUndo->flushDiffData(pObject, false);
    if (pImpl->transSavedIn() < t)
      pImpl->setTransModifiedIn(pImpl->transSavedIn());
    else
      pImpl->setTransSavedIn(t);
  }
}

void KaDbDatabaseImpl::releaseFromTransaction(KaDbObject* pObject)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  // Someone besides the stub and the resident list still holds the object open: announce the
  // changes now and leave it open for change to that holder.
  if (static_cast<int>(pImpl->m_nRefCounter) > 2)
  {
    pObject->downgradeOpen();
    pImpl->setFlag(kObjWriteEnabled, true);
  }
  pImpl->setFlag(kObjTransactionResident, false);
}

void KaDbDatabaseImpl::fire_undoStarted(KaDbDatabase* pDb, bool redo)
{
  fireDbReactors([&](KaDbDatabaseReactor* r) { r->undoStarted(pDb, redo); });
}

void KaDbDatabaseImpl::fire_undoEnded(KaDbDatabase* pDb, bool redo)
{
  fireDbReactors([&](KaDbDatabaseReactor* r) { r->undoEnded(pDb, redo); });
}

void KaDbDatabaseImpl::fire_undoAborted(KaDbDatabase* pDb, bool redo)
{
  fireDbReactors([&](KaDbDatabaseReactor* r) { r->undoAborted(pDb, redo); });
}

void KaDbDatabaseImpl::addReactor(KaDbDatabaseReactor* pReactor)
{
  if (!pReactor)
    return;
  const bool lock = m_mtMode != KaDb::kSTMode;
  if (lock)
    m_reactorMutex.lock();
  if (!m_reactors.contains(pReactor))
    m_reactors.append(pReactor);
  if (lock)
    m_reactorMutex.unlock();
  kadbQuietConditionsChanged();
}

void KaDbDatabaseImpl::removeReactor(KaDbDatabaseReactor* pReactor)
{
  const bool lock = m_mtMode != KaDb::kSTMode;
  if (lock)
    m_reactorMutex.lock();
  m_reactors.remove(pReactor);
  if (lock)
    m_reactorMutex.unlock();
  kadbQuietConditionsChanged();
}

bool KaDbDatabaseImpl::hasReactor(KaDbDatabaseReactor* pReactor) const
{
  return m_reactors.contains(pReactor);
}

namespace
{
using DbReactorList = KaArray<KaDbDatabaseReactor*, KaMemoryAllocator<KaDbDatabaseReactor*>>;

// The notification of several reactors, or of any in multi-threaded mode, apart from the common one of none
// or one, which builds no frame for it (each object's close passes three notifications).
template <class Notify>
[[gnu::noinline]] void fireDbReactorSnapshot(const DbReactorList& list, KaMutex& mutex, bool lock, const Notify& notify)
{
  const auto stillRegistered = [&](KaDbDatabaseReactor* pReactor) {
    if (!lock)
      return list.contains(pReactor);
    std::lock_guard<KaMutex> guard(mutex);
    return list.contains(pReactor);
  };
  // The list as it was when the notification began. A drawing has a reactor or two: they are copied to the
  // stack, as a shared copy of the list costs two atomic counts and a release for every object.
  constexpr std::size_t kOnStack = 8;
  KaDbDatabaseReactor* onStack[kOnStack];
  std::vector<KaDbDatabaseReactor*> onHeap;
  std::size_t n = 0;
  {
    std::unique_lock<KaMutex> guard(mutex, std::defer_lock);
    if (lock)
      guard.lock();
    n = list.length();
    if (n <= kOnStack)
      std::copy(list.begin(), list.end(), onStack);
    else
      onHeap.assign(list.begin(), list.end());
  }
  KaDbDatabaseReactor* const* pSnapshot = n <= kOnStack ? onStack : onHeap.data();
  for (std::size_t i = 0; i < n; ++i)
    if (stillRegistered(pSnapshot[i]))
      notify(pSnapshot[i]);
}
} // namespace

template <class Notify>
void KaDbDatabaseImpl::fireDbReactors(const Notify& notify, bool evenSuppressed)
{
  if (m_bSuppressNotifications && !evenSuppressed)
    return;
  // In multi-threaded mode the list is read under the lock that guards adding and removing; the
  // reactors are called without it, so that they may add or remove reactors themselves.
  const bool lock = m_mtMode != KaDb::kSTMode;
  if (!lock)
  {
    const DbReactorList& reactors = std::as_const(m_reactors);
    // Most drawings have no database reactor: no copy of an empty list for each object made.
    if (reactors.isEmpty())
      return;
    // One reactor (the drawing's own, that follows the header) hears each object of a load: with no other
    // to add or remove meanwhile, the list as it was is that one.
    if (reactors.length() == 1)
    {
      notify(*reactors.begin());
      return;
    }
  }
  fireDbReactorSnapshot(std::as_const(m_reactors), m_reactorMutex, lock, notify);
}

namespace
{
// An object event reaches the reactors not marked as ignoring objects, in their order. Where no reactor of
// a single-threaded drawing may hear one (none, or only marked ones: the drawing's layout updater), the
// event stops at the drawing's kept conditions.
template <class Notify>
auto unlessIgnoringObjects(const Notify& notify)
{
  return [&notify](KaDbDatabaseReactor* r) {
    if (!kadbReactorIgnoresObjects(r))
      notify(r);
  };
}
} // namespace

void KaDbDatabaseImpl::fire_objectAppended(KaDbDatabase* pDb, const KaDbObject* pObject)
{
  if (kadbObjectEventsHeard(pDb))
    fireDbReactors(unlessIgnoringObjects([=](KaDbDatabaseReactor* r) { r->objectAppended(pDb, pObject); }));
}

void KaDbDatabaseImpl::fire_objectUnAppended(KaDbDatabase* pDb, const KaDbObject* pObject)
{
  if (kadbObjectEventsHeard(pDb))
    fireDbReactors(unlessIgnoringObjects([=](KaDbDatabaseReactor* r) { r->objectUnAppended(pDb, pObject); }));
}

void KaDbDatabaseImpl::fire_objectReAppended(KaDbDatabase* pDb, const KaDbObject* pObject)
{
  if (kadbObjectEventsHeard(pDb))
    fireDbReactors(unlessIgnoringObjects([=](KaDbDatabaseReactor* r) { r->objectReAppended(pDb, pObject); }));
}

void KaDbDatabaseImpl::fire_objectOpenedForModify(KaDbDatabase* pDb, const KaDbObject* pObject)
{
  if (kadbObjectEventsHeard(pDb))
    fireDbReactors(unlessIgnoringObjects([=](KaDbDatabaseReactor* r) { r->objectOpenedForModify(pDb, pObject); }));
}

void KaDbDatabaseImpl::fire_objectModified(KaDbDatabase* pDb, const KaDbObject* pObject)
{
  if (kadbObjectEventsHeard(pDb))
    fireDbReactors(unlessIgnoringObjects([=](KaDbDatabaseReactor* r) { r->objectModified(pDb, pObject); }));
}

void KaDbDatabaseImpl::fire_objectErased(KaDbDatabase* pDb, const KaDbObject* pObject, bool erasing)
{
  if (kadbObjectEventsHeard(pDb))
    fireDbReactors(
        unlessIgnoringObjects([=](KaDbDatabaseReactor* r) { r->objectErased(pDb, pObject, erasing); }));
}

void KaDbDatabaseImpl::fire_goodbye(KaDbDatabase* pDb)
{
  // Every reactor hears the end of its database, also while notifications are suppressed (a reactor left
  // unaware would keep a dangling database) and when another one throws; the first error is kept.
  std::exception_ptr firstFailure;
  fireDbReactors(
      [&](KaDbDatabaseReactor* r) {
        try
        {
          r->goodbye(pDb);
        }
        catch (...)
        {
          if (!firstFailure)
            firstFailure = std::current_exception();
        }
      },
      true);
  if (firstFailure)
    std::rethrow_exception(firstFailure);
}

void KaDbDatabaseImpl::initializePaging()
{
  if (m_pPager || !m_pHostApp)
    return;
  KaRxObjectPtr pAnswer = m_pHostApp->newPageController();
  if (pAnswer.isNull())
    return;
  auto* pController = dynamic_cast<KaDbPageController*>(pAnswer.get());
  if (!pController)
    throw KaError(eWrongObjectType, KaString(L"host page controller"));
  pController->setDatabase(database());
  m_pPager = KaDbPager::createObject(pController, m_pFilerController.get(), m_id);
  kadbQuietConditionsChanged();
}

void KaDbDatabaseImpl::finalizePaging()
{
  if (!m_pPager)
    return;
  // Pages holding reactor references are read back so the references are released with the objects;
  // the other pages are abandoned.
  for (KaHandleTreeIterator it(*m_pHandleTree); !it.done(); it.step())
  {
    KaDbStub* pStub = it.getCurrentObjectId();
    if (!pStub || !pStub->isSet(kStubPagedOut))
      continue;
    auto* pResolver = dynamic_cast<KaObjPageResolver*>(pStub->getObject().get());
    if (!pResolver)
      continue;
    if (pResolver->hasReactors())
    {
      try
      {
        KaDbObjectPtr pObject;
        if (KaDbObjectId(pStub).openObject(pObject, KaDb::kForRead, true) == eOk)
          static_cast<KaDbStubExt*>(pStub)->detachObject();
      }
      catch (...)
      {
        // The end of the database goes on; that page is abandoned.
      }
    }
    // Whatever still asks for a page from now on (a reactor at the objects' end) must not reach the pager.
    if (auto* pLeft = dynamic_cast<KaObjPageResolver*>(pStub->getObject().get()))
      pLeft->abandon();
  }
  m_pPager.reset();
  kadbQuietConditionsChanged();
}

bool KaDbDatabaseImpl::enqueuePaging(const KaDbObjectId& id)
{
  if (!m_pPager)
    return false;
  m_pPager->enqueue(id);
  return true;
}

void KaDbDatabaseImpl::enqueuePagingOnClose(const KaDbObjectId& id)
{
  enqueuePaging(id);
}

void KaDbDatabaseImpl::attachUnloadingData(const KaDbObjectId& id, KaUInt32 loadPosition)
{
  if (!m_pPager)
    throw KaError(eNotApplicable, KaString(L"unloading data without a pager"));
  m_pPager->attachUnloadingData(id, loadPosition);
}

// Header section and checksum fields

namespace
{
// "Object improperly read": what the DWG file filers report for a read past the object's data.
constexpr KaResult kObjectImproperlyRead = static_cast<KaResult>(83);
} // namespace

KaResult KaDbDatabaseImpl::dwgInFields(KaDbDwgFiler* pFiler, KaDbHeaderLoadInfo* pLoadInfo)
{
  if (!pFiler || !m_pHostApp)
    throw KaError(eNullObjectPointer);
  const KaDbKey* pKey = m_pHostApp->key();
  if (!pKey)
    throw KaError(eNullObjectPointer, KaString(L"header filer"));
  return pKey->KaDbDatabaseImpl_dwgInFields(this, pFiler, pLoadInfo);
}

void KaDbDatabaseImpl::dwgInChecksum(KaDbDwgFiler* pFiler)
{
  const int version = pFiler->dwgVersion();
  if (version < 20)
    return;
  try
  {
    // The values carry nothing the database keeps.
    for (int i = 0; i < 4; ++i)
      pFiler->rdInt16();
    if (version >= 24)
    {
      pFiler->rdInt32();
      pFiler->rdInt32();
      pFiler->rdBool();
    }
  }
  catch (const KaError& e)
  {
    // Files that end after the header are accepted; other failures are real.
    if (e.code() != eEndOfFile && e.code() != kObjectImproperlyRead)
      throw;
  }
}

void KaDbDatabaseImpl::dwgOutChecksum(KaDbDwgFiler* pFiler)
{
  const int version = pFiler->dwgVersion();
  if (version < 20)
    return;
  for (int i = 0; i < 4; ++i)
    pFiler->wrInt16(-1);
  if (version >= 24)
  {
    pFiler->wrInt32(0);
    pFiler->wrInt32(0);
    pFiler->wrBool(false);
  }
}

// Multi-threaded mode and conversion progress

void KaDbDatabaseImpl::setMultiThreadedMode(KaDbDatabase* pDb, KaDb::MultiThreadedMode mode)
{
  const int current = m_mtMode;
  if (mode == current)
  {
    if (mode == KaDb::kMTRendering)
      ++m_nMTNesting;
    return;
  }
  if (current == KaDb::kMTRendering && mode == KaDb::kSTMode && m_nMTNesting > 1)
  {
    --m_nMTNesting;
    return;
  }
  m_mtMode = mode;
  kadbQuietConditionsChanged();
  if (mode == KaDb::kMTLoading)
    m_mutexPool.initialize(97);
  else if (mode == KaDb::kMTRendering)
  {
    m_mutexPool.initialize(97);
    try
    {
      pDb->closeInput(); // every object must be in memory before threads share it
    }
    catch (...)
    {
      m_mtMode = current;
      kadbQuietConditionsChanged();
      throw;
    }
    ++m_nMTNesting;
  }
  else if (current == KaDb::kMTRendering)
  {
    --m_nMTNesting;
    m_mutexPool.clear();
    if (m_pHandleTree)
      for (KaHandleTreeIterator it(*m_pHandleTree); !it.done(); it.step())
      {
        KaDbStub* pStub = it.getCurrentObjectId();
        if (pStub && pStub->isSet(kStubObjectLocked))
        {
          pStub->unlockObject();
          pStub->setFlags(kStubNoObjectLock, false);
        }
      }
  }
  m_bMTLoading = false;
  // The drawings of external references follow modes 0 and 2.
  if (mode != KaDb::kMTLoading)
    for (KaDbDatabase* pXrefDb : KaDbXrefDatabases::of(pDb))
      pXrefDb->setMultiThreadedMode(mode);
}

void KaDbDatabaseImpl::setConversionMeter(KaDbConversionMeter* pMeter)
{
  m_pConversionMeter.reset(pMeter);
}

void KaDbDatabaseImpl::startConversionMeter()
{
  if (!m_pConversionMeter)
    return;
  m_pConversionMeter->setDb(this);
  m_pConversionMeter->start(KaString());
}

void KaDbDatabaseImpl::progressConversionMeter()
{
  if (m_pConversionMeter)
    m_pConversionMeter->meterProgress();
}

void KaDbDatabaseImpl::stopConversionMeter()
{
  if (m_pConversionMeter)
    m_pConversionMeter->stop();
}

bool KaDbDatabaseImpl::isDatabaseConverting() const
{
  return m_pConversionMeter && m_pConversionMeter->inProgress();
}

// ---- Dimension variables ----

void KaDbDatabaseImpl::fire_headerSysVarWillChange(const KaDbDatabase* pDb, const KaString& name)
{
  fireDbReactors([&](KaDbDatabaseReactor* r) { r->headerSysVarWillChange(pDb, name); });
}

void KaDbDatabaseImpl::fire_headerSysVarChanged(const KaDbDatabase* pDb, const KaString& name)
{
  fireDbReactors([&](KaDbDatabaseReactor* r) { r->headerSysVarChanged(pDb, name); });
}

#define KA_DB_DEFINE_DIMENSION_FIRE(Name, name, ...)                                                    \
  void KaDbDatabaseImpl::fire_headerSysVar_##name##_WillChange(const KaDbDatabase* pDb)                 \
  {                                                                                                     \
    fireDbReactors([&](KaDbDatabaseReactor* r) { r->headerSysVar_##name##_WillChange(pDb); });          \
  }                                                                                                     \
  void KaDbDatabaseImpl::fire_headerSysVar_##name##_Changed(const KaDbDatabase* pDb)                    \
  {                                                                                                     \
    fireDbReactors([&](KaDbDatabaseReactor* r) { r->headerSysVar_##name##_Changed(pDb); });             \
  }
KA_DIMENSION_VARIABLES(KA_DB_DEFINE_DIMENSION_FIRE)
#undef KA_DB_DEFINE_DIMENSION_FIRE

#define KA_DB_DEFINE_HEADER_FIRE(Name, Type, Imperial, Metric, Setter, ...)                                     \
  KA_HV_IF_SETTER(Setter)(                                                                                     \
      void KaDbDatabaseImpl::fire_headerSysVar_##Name##_WillChange(const KaDbDatabase* pDb) {                  \
        fireDbReactors([&](KaDbDatabaseReactor* r) { r->headerSysVar_##Name##_WillChange(pDb); });             \
      } void KaDbDatabaseImpl::fire_headerSysVar_##Name##_Changed(const KaDbDatabase* pDb) {                   \
        fireDbReactors([&](KaDbDatabaseReactor* r) { r->headerSysVar_##Name##_Changed(pDb); });                \
      })
KA_DB_HEADER_VARIABLES(KA_DB_DEFINE_HEADER_FIRE)
#undef KA_DB_DEFINE_HEADER_FIRE

KaDbObjectId KaDbDatabaseImpl::deadendXrefBlock(KaDbDatabase* pDb)
{
  if (!m_deadEndXrefBlockId.isNull() && !m_deadEndXrefBlockId.isErased())
    return m_deadEndXrefBlockId;
  const KaDbDefaultContents* pContents = kadbDefaultContents();
  if (!pContents || !pContents->addAnonymousBlock)
    throw KaError(eNotImplementedYet, KaString(L"the dead-end block needs the block table of the core library, not installed"));
  m_deadEndXrefBlockId = pContents->addAnonymousBlock(pDb);
  return m_deadEndXrefBlockId;
}

// ---- The entity walk's cache ----

void KaDbDatabaseImpl::updateEntLastCache(KaDbDatabase* pDb)
{
  KaDbObjectId msId, last;
  try
  {
    msId = pDb->getModelSpaceId();
    last = KaDbEntNextImpl::lastInContainer(msId);
  }
  catch (const KaError&)
  {
    // Without a model space to walk the drawing is still read; the walk keeps what it had.
    return;
  }
  if (msId.isNull())
    return;
  // Model space records its changed entities for its indexes from now on when the drawing asks for it.
  if ((m_indexingMode & 2) != 0)
    if (const KaDbChangeListMaker make = kadbChangeListMaker())
      make(pDb);
  if (!last.isNull())
    m_entLastCache.last = last;
  m_entLastCache.block = msId;
  m_entLastCache.mark = getNextAvailableHandle();
  // Made with the former mark, the merged iterator would count the entities just read as newer.
  m_entLastCache.iterator = nullptr;
}

void KaDbDatabaseImpl::setEntLastCacheBlock(const KaDbObjectId& blockId)
{
  const KaDbObjectId last = KaDbEntNextImpl::lastInContainer(blockId);
  if (!last.isNull())
    m_entLastCache.last = last;
  m_entLastCache.block = blockId;
  m_entLastCache.mark = getNextAvailableHandle();
  m_entLastCache.iterator = nullptr;
}

void KaDbDatabaseImpl::entLastCacheEntityAppended(const KaDbObjectId& entityId)
{
  if (!isDatabaseLoading())
    m_entLastCache.last = entityId;
}

void KaDbDatabaseImpl::entLastCacheAppendUndone(const KaDbObjectId& entityId)
{
  if (m_entLastCache.last == entityId)
    m_entLastCache.last.setNull();
}

bool KaDbDatabaseImpl::checkAnnotativeObjects(KaDbDatabase* pDb)
{
  // Without a block table there is no model space, so nothing in it can be annotative; without the
  // annotation scales no class has the annotative extension.
  if (pDb->getBlockTableId().isNull())
    return false;
  const KaDbAnnotationScaleAccess* pAccess = kadbAnnotationScaleAccess();
  if (!pAccess)
    return false;
  KaDbObjectPtr pModel = pDb->getModelSpaceId().openObject(KaDb::kForRead);
  KaEntityContainer* pList = pModel.isNull() ? nullptr : KaDbEntNextImpl::entContainer(pModel.get());
  if (!pList)
    return false;
  for (KaDbObjectId id = pList->entNext(KaDbObjectId()); !id.isNull(); id = pList->entNext(id))
  {
    KaDbObjectPtr pEntity = id.openObject(KaDb::kForRead);
    if (!pEntity.isNull() && pAccess->isAnnotative(pEntity.get()))
    {
      setANNOTATIVEDWG(0);
      return true;
    }
  }
  return false;
}
