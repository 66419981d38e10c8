/*
 * Implements the drawing database, largely by forwarding to the KaDbDatabaseImpl behind m_pDbImpl.
 * The code that does more concerns life and identity. The constructor gives the database a stub
 * that holds a counted reference to it, and release takes the fall to that last reference as the
 * end of life. addKaDbObject ties new objects to handles and stubs, and getKaDbObjectId finds or
 * makes the stub of a handle, under a lock while several threads load.
 */
#include "KaDbDatabase.h"
#include "KaDbLayoutSwitch.h"
#include "KaDbDatabaseHelper.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbPager.h"
#include "KaDbStubExtFactory.h"
#include "KaRxEventImpl.h"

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

// A new object's append record restores it whole: no copy of it is written again in this transaction.
void kaDbSuppressAutoUndoOutput(KaDbObjectImpl* pImpl, KaDbDatabase* pDb)
{
  pImpl->setTransSavedIn(pDb->numActiveTransactions());
}
} // namespace

KaDbDatabase::KaDbDatabase() : KaDbObject(new KaDbDatabaseImpl)
{
  // A typed second pointer to the object the base class was given, so it is deleted once and
  // m_pImpl is cleared with it.
  m_pDbImpl = static_cast<KaDbDatabaseImpl*>(m_pImpl);
  try
  {
    KaSmartPtr<KaDbStubFactory> pFactory = kadbNewStubFactory();
    m_pDbImpl->m_id = pFactory->createStub(this, KaDbHandle());
    m_pDbImpl->setTransDepths(-1, -1);
    m_pDbImpl->setDatabase(this);
    KaDbStub* pStub = m_pDbImpl->m_id;
    // This is the reference that release expects to be left when the outside holders are gone.
    pStub->setObject(this); // the stub's counted reference
    pStub->setFlags(kStubDatabase, true);
    m_pDbImpl->m_formatter.setDatabase(this);
    m_pDbImpl->m_pFileDependencyManager = kadbCreateFileDependencyManager(this);
    if (const KaDbLayoutSwitch* pSwitch = kadbLayoutSwitch(); pSwitch && pSwitch->newDatabase)
      pSwitch->newDatabase(this);
  }
  catch (...)
  {
    // The destructor does not run for a constructor that throws, so the implementation is deleted
    // here. The base destructor does run, hence the null in m_pImpl.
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
  // A count of 1 means that only the stub's reference is left. With two outside holders the count
  // is 3: the first release leaves 2 and returns, the second leaves 1 and goes on to the end of
  // life.
  if (--m_pDbImpl->m_nRefCounter != 1)
    return;
  // Lifted to 2 while listeners run: one that takes and drops a reference moves the count to 3 and
  // back to 2, and so does not start this ending a second time.
  ++m_pDbImpl->m_nRefCounter;
  if (KaSmartPtr<KaRxEventImpl> pEvent = kaEventSource(); !pEvent.isNull())
    notifyQuietly([&] { pEvent->fire_databaseToBeDestroyed(this); });
  notifyQuietly([&] { m_pDbImpl->fire_goodbye(this); });
  // The qualified name calls the KaDbObjectImpl version, in addition to the database's own goodbye
  // above.
  notifyQuietly([&] { m_pDbImpl->KaDbObjectImpl::fire_goodbye(this); });
  // A bare decrement, because release() would see the count reach 1 and begin the ending again.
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

bool kadbSetDbNotificationSuppression(KaDbDatabase* pDb, bool suppress)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  const bool previous = pImpl->notificationsSuppressed();
  pImpl->setNotificationsSuppressed(suppress);
  // The former state goes back to the caller, who can pass it in again to restore it.
  return previous;
}

bool KaDbDatabase::pageObjects()
{
  // False means that the database has no pager; true means that the pager was run, not that
  // anything was paged out.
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
  // Tested before the id, so an object resident in another database throws, while one that already
  // has an id here just gets a null id back.
  if (KaDbDatabase* pHeld = pImpl->database(); pHeld && pHeld != this)
    throw KaError(eWrongDatabase);
  if (!pImpl->m_id.isNull())
    return KaDbObjectId();
  pImpl->setDatabase(this);
  // A handle the caller names is used or refused, never replaced; only one taken from the
  // database's own counter may give way to the search below.
  KaDbHandle h = handle.isNull() ? m_pDbImpl->getNextAvailableHandle() : handle;
  KaDbStub* pStub = h.isNull() ? nullptr : m_pDbImpl->handleTree()->newObjectId(this, h);
  // newObjectId answers a known handle with its existing stub, so a stub that already holds an
  // object means the handle is taken.
  if (handle.isNull() && (!pStub || !pStub->getObject().isNull()))
  {
    // The search tries 1, 2, 3 and so on until a handle has no id: with 1, 2 and 4 known it takes
    // 3. It ends without a stub if the 64-bit counter wraps to 0.
    pStub = nullptr;
    // The handles reach the largest one there is (a damaged file): the smallest unused one is taken.
    for (KaUInt64 free = 1; free != 0 && !pStub; ++free)
      if (getKaDbObjectId(KaDbHandle(free), false).isNull())
      {
        h = KaDbHandle(free);
        pStub = m_pDbImpl->handleTree()->newObjectId(this, h);
      }
  }
  if (!pStub)
  {
    // The database was set before a handle was found, so both refusals take it off the object
    // again.
    pImpl->setDatabase(nullptr);
    throw KaError(eInvalidInput, KaString(L"no handle left for a new object"));
  }
  if (!pStub->getObject().isNull())
  {
    // The handle belongs to another object already.
    pImpl->setDatabase(nullptr);
    throw KaError(eInvalidInput, KaString(L"handle in use: ") + h.ascii());
  }
  // Object and stub are tied to each other only after the handle checks, so a refused object keeps
  // a null id.
  pStub->setObject(pObject);
  pImpl->m_id = pStub;
  pStub->setOwner(ownerId);
  kaDbTrackClass(this, pObject);
  // The flag is held back only while loading a file whose original version is 16 or lower.
  if (!m_pDbImpl->isDatabaseLoading() || m_pDbImpl->m_originalFileVersion > 16)
    pStub->setFlags(kStubComposedForLoad, true);
  pImpl->makeDBROFieldDictionary(pObject);
  m_pDbImpl->forceUndoOutput(true);
  pObject->assertWriteEnabled(false, true);
  if (KaDbDwgFiler* pFiler = pObject->undoFiler())
    KaDbObjectImpl::wrAppendUndo(pFiler, true);
  // Comes after the append record, on which it relies, and before the owner is set, a change to an
  // object that record already covers.
  kaDbSuppressAutoUndoOutput(pImpl, this);
  pObject->setOwnerId(ownerId);
  return KaDbObjectId(pStub);
}

KaDbObjectId KaDbDatabase::getKaDbObjectId(const KaDbHandle& handle, bool createIfNotFound, KaUInt32)
{
  if (handle.isNull())
  {
    // No stub can be made for a null handle, so asking for one is an error, while a mere search
    // finds nothing.
    if (createIfNotFound)
      throw KaError(eInvalidInput);
    return KaDbObjectId();
  }
  KaHandleTree* pTree = m_pDbImpl->handleTree();
  if (m_pDbImpl->isMultiThreadedLoading())
  {
    {
      // Lookups run side by side under the shared lock. The inner block releases it before the
      // exclusive lock is taken, because std::shared_mutex cannot be upgraded and a thread waiting
      // on its own shared lock would block.
      const std::shared_lock<std::shared_mutex> lock(m_pDbImpl->handleTreeMutex());
      if (KaDbStub* pStub = pTree->getObjectId(handle); pStub || !createIfNotFound)
        return KaDbObjectId(pStub);
    }
    const std::unique_lock<std::shared_mutex> lock(m_pDbImpl->handleTreeMutex());
    KaDbStub* pStub = pTree->getObjectId(handle); // another thread may have made it meanwhile
    return KaDbObjectId(pStub ? pStub : pTree->newObjectId(this, handle));
  }
  // The tree's making answers a handle it holds with its stub: one search, not two.
  return KaDbObjectId(createIfNotFound ? pTree->newObjectId(this, handle) : pTree->getObjectId(handle));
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
  // A null database gives a null tree, so callers must test the result.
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
  // The maintenance release is optional: a null pointer skips it.
  if (pMaintVer)
    *pMaintVer = static_cast<KaDb::MaintReleaseVer>(m_pDbImpl->m_maintVersion);
  return static_cast<KaDb::DwgVersion>(m_pDbImpl->m_version);
}

KaDb::DwgVersion KaDbDatabase::originalFileVersion(KaDb::MaintReleaseVer* pMaintVer) const
{
  if (pMaintVer)
    *pMaintVer = static_cast<KaDb::MaintReleaseVer>(m_pDbImpl->m_originalFileMaintVersion);
  // Kept apart from m_version, so kaDbSetCurrentVersion leaves this answer unchanged.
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

void kaDbMakeDBR(KaDbDatabase* pDb, KaDbObject* pObject, KaDbHandle& handle)
{
  // The handle works both ways: a null one is replaced by the next available handle, which the
  // caller then reads back.
  if (handle.isNull())
    handle = KaDbDatabaseImpl::getImpl(pDb)->getNextAvailableHandle();
  // Finds the handle's id or makes it, then binds the object. Unlike addKaDbObject, these steps
  // set no owner and write no undo record themselves.
  KaDbObjectId id = pDb->getKaDbObjectId(handle, true);
  id.bindObject(pObject);
}

// ---- Units formatter ----
KaDbUnitsFormatter& KaDbDatabase::formatter()
{
  // The formatter is part of the implementation object and was given its database in the
  // constructor, so the reference is good only while the database lives.
  return m_pDbImpl->m_formatter;
}
