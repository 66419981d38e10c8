/*
 * Moves the closed objects of one database out of memory and reads paged ones back. Stubs wait in
 * m_queue until pageObjects() walks it; pageObject() then either unloads an object that its file
 * still holds unchanged, or writes it through a KaDbPageFiler to the controller's store under a
 * key. Either way the stub ends up holding a resolver in place of the object. unpage() goes the
 * other way and compares the page with its record in m_pages before it uses an address from it.
 */
#include "KaDbPager.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbObjectReactor.h"
#include "KaDbPageFiler.h"
#include "KaDbStubExt.h"
#include "KaObjPageResolver2.h"
#include "KaObjUnloadResolverEx.h"
#include "KaRxObjectImpl.h"
#include "KaViVezaClassTable.h"

#include <mutex>

namespace
{
using Lock = std::lock_guard<KaMutex>;

// Whether the filer controller reads the drawing partially. The controller's interface belongs to the
// file module, which is not built: no drawing counts as partially opened until it is.
bool isPartiallyOpened(KaRxObject* pFilerController)
{
  (void)pFilerController;
  return false;
}

KaDbDatabaseImpl* dbImplOf(KaDbStub* pStub)
{
  return KaDbDatabaseImpl::getImpl(static_cast<KaDbDatabase*>(pStub->database()));
}

bool isViewport(const KaDbObject* pObject)
{
  // A class that is not registered is passed over, and isKindOf also accepts classes derived from
  // either one.
  for (const wchar_t* name : {L"KaDbViewportTableRecord", L"KaDbViewport"})
    if (KaRxClass* pClass = KaViVezaClassTable::desc(name); pClass && pObject->isKindOf(pClass))
      return true;
  return false;
}

// Runs a function on scope exit.
template <class F>
struct OnExit
{
  F f;
  // Runs on an exception as well as on a normal return, which unpage() relies on to turn undo
  // recording back on.
  ~OnExit() { f(); }
};
// Lets OnExit{lambda} deduce F; before C++20 an aggregate needs this guide for it.
template <class F>
OnExit(F) -> OnExit<F>;
} // namespace

std::unique_ptr<KaDbPager> KaDbPager::createObject(KaDbPageController* pController, KaRxObject* pFilerController,
                                                   KaDbStub* pDatabaseId)
{
  if (!pController || !pDatabaseId)
    return nullptr;
  const KaUInt32 type = pController->pagingType();
  // The page bit is enough alone. The unload bit also needs isPartiallyOpened() to agree; as that
  // answers false, a type with only kPagingUnload gets no pager, while one with both bits gets it
  // through kPagingPage.
  const bool create = (type & KaDbPageController::kPagingPage) ||
                      ((type & KaDbPageController::kPagingUnload) && pFilerController &&
                       isPartiallyOpened(pFilerController));
  if (!create)
    return nullptr;
  return std::make_unique<KaDbPager>(type, pController, pDatabaseId);
}

KaDbPager::KaDbPager(KaUInt32 pagingType, KaDbPageController* pController, KaDbStub* pDatabaseId)
    : m_pagingType(pagingType), m_pController(pController), m_queue(pDatabaseId)
{
}

KaDbPager::~KaDbPager() = default;

void KaDbPager::enqueueLocked(KaDbStub* pStub)
{
  // The head is the database's own stub and marks the end of the queue, so it is never a
  // candidate. m_pClosing is refused because pageOut() closes the object while its stub is still
  // queued.
  if (!pStub || pStub == m_queue.head() || pStub == m_pClosing)
    return;
  m_queue.enqueue(pStub);
}

void KaDbPager::enqueue(const KaDbObjectId& id)
{
  if (m_pagingType & KaDbPageController::kPagingNoQueue)
    return;
  Lock lock(m_mutex);
  enqueueLocked(id);
}

void KaDbPager::attachUnloadingData(const KaDbObjectId& id, KaUInt32 loadPosition)
{
  if (!(m_pagingType & KaDbPageController::kPagingUnload))
    return;
  Lock lock(m_mutex);
  KaDbStub* pStub = id;
  if (!pStub || pStub == m_queue.head())
    return;
  // Unlike enqueue(), this does not look at kPagingNoQueue, so a load position is kept even when
  // closing an object queues nothing.
  m_queue.enqueue(pStub).m_loadPosition = loadPosition;
}

bool KaDbPager::isQueued(const KaDbObjectId& id) const
{
  Lock lock(m_mutex);
  return m_queue.contains(id);
}

std::vector<KaDbStub*> KaDbPager::queuedIds() const
{
  Lock lock(m_mutex);
  std::vector<KaDbStub*> ids;
  // The walk can end on null or on the head, so both are tested.
  for (KaDbStub* p = m_queue.first(); p && p != m_queue.head(); p = Queue::next(p))
    ids.push_back(p);
  return ids;
}

void KaDbPager::pageObjects()
{
  Lock lock(m_mutex);
  KaDbStub* pStub = m_queue.first();
  while (pStub && pStub != m_queue.head())
  {
    // Taken before the stub is handled, because paging it out or dropping it removes it from the
    // queue and its link with it.
    KaDbStub* pNext = Queue::next(pStub);
    KaResult res = eOk;
    if (pStub->isSet(kStubPermanentlyErased))
      m_queue.remove(pStub);
    else
      res = pageObject(pStub);
    // Only eStopPaging ends the run. An open object or another veto stays queued for a later run
    // while the walk goes on to the next stub.
    if (res == eStopPaging)
      break;
    pStub = pNext;
  }
}

bool KaDbPager::canUnload() const
{
  return (m_pagingType & KaDbPageController::kPagingUnload) && !dbImplOf(m_queue.head())->m_pFilerController.isNull();
}

KaResult KaDbPager::pageObject(const KaDbObjectId& id)
{
  Lock lock(m_mutex);
  KaDbStub* pStub = id;
  if (!pStub || pStub == m_queue.head())
    return eInvalidInput;
  // A stub that is already paged out or unloaded holds a resolver, not an object; the flag test
  // and the cast both lead to the null case below.
  auto* pObject = pStub->isSet(kStubNotInMemoryMask) ? nullptr : dynamic_cast<KaDbObject*>(pStub->getObject().get());
  if (!pObject)
  {
    // Nothing in memory to move.
    m_queue.remove(pStub);
    return eOk;
  }
  // A stub's memory pin is a holder too: such an object is as good as open.
  if (KaDbObjectImpl::getImpl(pObject)->getOpenMode() != KaDb::kNotOpen || pStub->isObjectLocked())
    return eInvalidOpenState;
  // The controller is asked only after the open and pin tests, so it is never offered an object
  // that could not be moved.
  const KaResult res = m_pController->subPage(id);
  if (res != eOk)
    return res;
  // Unloading an external drawing with its block record needs the external-reference manager, which is
  // not built; block records are not built either, so no such object can be met here yet.
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  // Unloading needs a filer controller, an unchanged object and no transient reactors, since the
  // unload resolver is given none to keep. Whatever fails this is paged out if kPagingPage is set;
  // with neither route open the object stays in memory and in the queue, and the result is still
  // eOk.
  if (canUnload() && pStub->isSet(kStubSameOnDisk) && pImpl->transientReactors().empty())
    unloadObject(pStub, pObject);
  else if (m_pagingType & KaDbPageController::kPagingPage)
    pageOut(pStub);
  return eOk;
}

void KaDbPager::unloadObject(KaDbStub* pStub, KaDbObject* pObject)
{
  // Read before m_queue.remove() below, as the record belongs to the queued stub. A stub without
  // one gives position 0.
  UnloadingData* pData = Queue::dataOf(pStub);
  const KaUInt32 position = pData ? pData->m_loadPosition : 0;
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  KaGsCache* pNode = pImpl->gsNode();
  // The graphics node passes to the resolver, so the object must not hold it any more when it is
  // detached.
  pImpl->setGsNode(nullptr);
  KaRxObjectPtr pResolver;
  if (isViewport(pObject))
  {
    // The viewport's graphics view waits in the resolver until the viewport is read again.
    const KaObjUnloadResolverEx::ViewLink* pLink = KaObjUnloadResolverEx::viewLink();
    const KaRxObjectPtr pView(pLink ? pLink->get(pObject) : nullptr);
    pResolver = KaRxObjectImpl<KaObjUnloadResolverEx>::createObject(KaDbObjectId(pStub), position, pNode, pView).get();
  }
  else
    pResolver = KaRxObjectImpl<KaObjUnloadResolver>::createObject(KaDbObjectId(pStub), position, pNode).get();
  static_cast<KaDbStubExt*>(pStub)->detachObject();
  pStub->setFlags(kStubLeftOnDisk, true);
  pStub->setFlags(kStubSameOnDisk, false);
  pStub->setObject(pResolver.get());
  m_queue.remove(pStub);
}

void KaDbPager::pageOut(KaDbStub* pStub)
{
  KaDbDatabase* pDb = m_pController->database();
  if (!pDb)
    pDb = static_cast<KaDbDatabase*>(pStub->database());
  KaSmartPtr<KaDbPageFiler> pFiler = KaDbPageFiler::createObject(pDb);
  KaDbObjectPtr pObject;
  const KaResult opened = KaDbObjectId(pStub).openObject(pObject, KaDb::kForRead, true);
  if (opened != eOk)
    throw KaError(opened);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject.get());
  std::vector<KaDbObjectReactor*> reactors;
  for (const auto& p : pImpl->transientReactors())
    reactors.push_back(p.get());

  KaRxClass* pClass = pObject->isA();
  KaGsCache* pNode = pImpl->gsNode();
  // unpage() reads in this same order: class, stub, node, object data, reactor count, reactors. A
  // change here must be made there too. The class leads because unpage() must create an empty
  // object before dwgIn() can fill it.
  pFiler->wrAddress(pClass);
  pFiler->wrAddress(pStub);
  pFiler->wrAddress(pNode);
  pObject->dwgOut(pFiler.get());
  pFiler->wrInt32(static_cast<KaInt32>(reactors.size()));
  for (KaDbObjectReactor* p : reactors)
    pFiler->wrAddress(p);
  // Rewound so that the controller gets the page from its first byte.
  pFiler->seek(0, KaDb::kSeekFromStart);

  pImpl->setGsNode(nullptr);
  {
    // Releasing the last open pointer closes the object, and that close would queue the stub
    // again; see enqueueLocked().
    m_pClosing = pStub;
    OnExit done{[this] { m_pClosing = nullptr; }};
    pObject.release();
  }

  KaInt64 key = 0;
  if (!m_pController->write(key, pFiler->stream()))
    return;
  // Kept in memory beside the stored page, so that unpage() can check the addresses it reads
  // against these.
  m_pages[key] = PageRecord{pClass, pStub, pNode, reactors};
  KaRxObjectPtr pResolver;
  if (reactors.empty())
    pResolver = KaRxObjectImpl<KaObjPageResolver>::createObject(this, key).get();
  else
    pResolver = KaRxObjectImpl<KaObjPageResolver2>::createObject(this, key).get();
  // The page owns one reference of each reactor from now on.
  for (KaDbObjectReactor* p : reactors)
    p->addRef();
  // The object may go only after the loop above: the references just added keep the reactors alive
  // until unpage() hands them back.
  static_cast<KaDbStubExt*>(pStub)->detachObject();
  pStub->setFlags(kStubPagedOut, true);
  pStub->setObject(pResolver.get());
  m_queue.remove(pStub);
}

KaDbObjectPtr KaDbPager::unpage(KaInt64 pageKey, KaObjPageResolver* pResolver)
{
  Lock lock(m_mutex);
  KaSmartPtr<KaStreamBuf> pStream = m_pController->read(pageKey);
  if (pStream.isNull())
    throw KaError(eInvalidInput, KaString().format(L"unknown page %lld", static_cast<long long>(pageKey)));
  KaDbDatabase* pDb = m_pController->database();
  if (!pDb)
    pDb = static_cast<KaDbDatabase*>(m_queue.head()->database());
  KaDbDatabaseImpl* pDbImpl = dbImplOf(m_queue.head());
  // Filling the object from its page is no edit, so nothing of it may reach the undo log.
  pDbImpl->disableUndoRecording(true);
  OnExit undoBack{[pDbImpl] { pDbImpl->disableUndoRecording(false); }};

  KaSmartPtr<KaDbPageFiler> pFiler = KaDbPageFiler::createObject(pDb, pStream.get());
  const auto recorded = m_pages.find(pageKey);
  if (recorded == m_pages.end())
    throw KaError(eInvalidInput, KaString().format(L"page %lld was not written here", static_cast<long long>(pageKey)));
  const PageRecord& record = recorded->second;
  auto* pClass = static_cast<KaRxClass*>(pFiler->rdAddress());
  auto* pStub = static_cast<KaDbStub*>(pFiler->rdAddress());
  auto* pNode = static_cast<KaGsCache*>(pFiler->rdAddress());
  // These are raw addresses, so all three must match the record before one is followed;
  // pClass->create() below is the first such use.
  if (!pClass || !pStub || pClass != record.pClass || pStub != record.pStub || pNode != record.pNode)
    throw KaError(eInvalidInput, KaString(L"page record"));
  KaDbObjectPtr pObject = KaDbObject::cast(pClass->create().get());
  if (pObject.isNull())
    throw KaError(eInvalidInput, KaString(L"page record class"));

  // Binding clears the erase marks, which the page does not carry.
  const KaUInt32 erased = pStub->flags() & kStubErasedMask;
  KaDbObjectId(pStub).bindObject(pObject.get());
  pStub->setFlags(erased, true);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject.get());
  KaUInt32 nTaken = 0;
  try
  {
    pObject->dwgIn(pFiler.get());
    const KaInt32 n = pFiler->rdInt32();
    if (n < 0 || static_cast<std::size_t>(n) != record.reactors.size())
      throw KaError(eInvalidInput, KaString(L"page reactor count"));
    for (KaInt32 i = 0; i < n; ++i)
    {
      auto* pReactor = static_cast<KaDbObjectReactor*>(pFiler->rdAddress());
      if (pReactor != record.reactors[static_cast<std::size_t>(i)])
        throw KaError(eInvalidInput, KaString(L"page reactor"));
      // Attached without a new reference: the one the page owned passes to the object. nTaken
      // counts these, so that the catch block gives back exactly as many.
      pImpl->transientReactorsToWrite().append(KaSmartPtr<KaDbObjectReactor>(pReactor, kKaRxObjAttach));
      ++nTaken;
    }
  }
  catch (...)
  {
    // The page stays the object's home: its reactor references go back to it and the stub to the resolver.
    for (; nTaken > 0; --nTaken)
    {
      // Detached first, because removing a live smart pointer would release the reference that
      // still belongs to the page.
      pImpl->transientReactorsToWrite().last().detach();
      pImpl->transientReactorsToWrite().removeLast();
    }
    // The half-read object is cut off from its id and database before it is destroyed, so that it
    // no longer counts as the stub's object.
    pImpl->m_id.setNull();
    pImpl->setDatabase(nullptr);
    pStub->setObject(pResolver);
    throw;
  }
  // Ends the life of the record reference, so the lines below use only the local copies such as
  // pNode.
  m_pages.erase(recorded);
  pImpl->setGsNode(pNode);
  // Reading back leaves the object as it was when paged out: neither new nor modified, and closed.
  pImpl->setFlag(kObjNew, false);
  pImpl->setModified(false);
  pImpl->setOpenMode(KaDb::kNotOpen);
  pStub->setFlags(kStubPagedOut, false);
  return pObject;
}
