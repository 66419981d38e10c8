/*
 * Follows a stub from "left on disk" to a loaded object. A resolver sits in the stub in the
 * object's place and carries a load key; opening the id, or asking the resolver for a database
 * object, makes it call the database's filer controller, here a fake that builds an object from
 * the key. The tests check the stub's flags and content during and after the load, and which of
 * the controller's two load operations ran. The controller is shared by the cases of a test, so
 * its counters and failure code are reset where a later case depends on them.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbFilerController.h"
#include "KaDbStub.h"
#include "KaObjMTLoadResolver.h"
#include "KaObjUnloadResolverEx.h"
#include "KaRxObjectImpl.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaGsRecordingView.h"

namespace
{
// Load keys the file side answers with a viewport record and a viewport entity.
constexpr KaUInt64 kViewportRecordKey = 1000;
constexpr KaUInt64 kViewportKey = 1001;

// The file side of a load: an object per load key, its value the key. It leaves the object unbound, as
// it may; the resolver binds it. What the stub looked like during the read is kept.
class KeyedFileController : public KaDbFilerController
{
public:
  // Reports a failure by throwing, while the overload below returns the code, so the tests cover
  // both ways an error can reach a resolver.
  KaSmartPtr<KaDbObject> loadObject(KaUInt64 key) override
  {
    observe();
    ++plainLoads;
    lastKey = key;
    if (failWith != eOk)
      throw KaError(failWith);
    return make(key);
  }
  // The key is no argument here, so it is taken from the resolver; the cast needs pResolver to be
  // a load resolver. lastKey is not updated on this path.
  KaResult loadObject(KaSmartPtr<KaDbObject>& pObject, const KaRxObject* pResolver, KaUInt32 threadIndex) override
  {
    observe();
    ++threadLoads;
    lastThread = threadIndex;
    lastResolver = pResolver;
    if (failWith != eOk)
      return failWith;
    pObject = make(static_cast<const KaObjLoadResolver*>(pResolver)->loadKey());
    return eOk;
  }

  // The stub looked at during a load. onDisk points it at the newest stub, so after several onDisk
  // calls the two marks below tell only about the last one.
  KaDbStub* pWatched = nullptr;
  bool loadingMarkSeen = false;
  bool stubEmptySeen = false;
  int plainLoads = 0;
  int threadLoads = 0;
  KaUInt64 lastKey = 0;
  KaUInt32 lastThread = 0;
  const KaRxObject* lastResolver = nullptr;
  // Anything but eOk makes both operations fail, after they have counted the call. It stays in
  // force until a test sets it back.
  KaResult failWith = eOk;

private:
  // Runs first in both operations, before a failure or a new object, so the marks show the stub as
  // the resolver prepared it. Each load overwrites them, and without a watched stub both are
  // false.
  void observe()
  {
    loadingMarkSeen = pWatched && pWatched->isSet(kStubLoading);
    stubEmptySeen = pWatched && pWatched->getObject().isNull();
  }
  // A key other than the two viewport keys becomes the value of a test object, so a load with key
  // 41 can be recognised by its value 41.
  static KaSmartPtr<KaDbObject> make(KaUInt64 key)
  {
    if (key == kViewportRecordKey)
      return KaDbViewportTableRecord::createObject().get();
    if (key == kViewportKey)
      return KaDbViewport::createObject().get();
    KaSmartPtr<KaTestObject> p = KaTestObject::desc()->create();
    p->setValue(static_cast<int>(key));
    return p;
  }
};

class LoadResolver : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    m_pController = KaRxObjectImpl<KeyedFileController>::createObject();
    KaDbDatabaseImpl::getImpl(m_pDb.get())->m_pFilerController = m_pController.get();
  }
  void TearDown() override
  {
    // The database drops the controller before the base class tears down. One test has already
    // released it by then, so this may find nothing to release.
    KaDbDatabaseImpl::getImpl(m_pDb.get())->m_pFilerController.release();
    m_pController = nullptr;
    KaDatabaseTest::TearDown();
  }

  // A stub still on disk behind its resolver, as the file module leaves it.
  template <class TResolver, class... Args>
  TResolver* onDisk(KaUInt64 handle, Args&&... args)
  {
    // The same handle gives the same stub again, so a second call with it puts a new resolver into
    // the existing stub.
    KaDbObjectId id = m_pDb->getKaDbObjectId(KaDbHandle(handle), true);
    KaSmartPtr<TResolver> pResolver = KaRxObjectImpl<TResolver>::createObject(id, std::forward<Args>(args)...);
    KaDbStub* pStub = id;
    pStub->setObject(pResolver.get());
    pStub->setFlags(kStubLeftOnDisk, true);
    m_pController->pWatched = pStub;
    // The local reference ends here and the stub's keeps the resolver alive. A load puts the
    // object in its place, so take the id from the resolver before opening, or hold a reference of
    // your own.
    return pResolver.get();
  }
  // Opening the id is what triggers the load if the stub still holds its resolver.
  static int valueOf(const KaDbObjectId& id)
  {
    KaSmartPtr<KaTestObject> p = id.safeOpenObject(KaDb::kForRead);
    return p->value();
  }

  KaSmartPtr<KeyedFileController> m_pController;
};
} // namespace

TEST_F(LoadResolver, OtherClassesAreAnsweredWithoutLoading)
{
  KaObjLoadResolver* pResolver = onDisk<KaObjLoadResolver>(0x200, 7u);
  struct Case
  {
    KaRxClass* pClass;
    bool answersItself;
  } cases[] = {{KaRxObject::desc(), true}, {KaRxDictionary::desc(), false}, {nullptr, false}};
  for (const Case& c : cases)
  {
    // The resolver is itself a KaRxObject and can answer for that class without a load. The answer
    // carries a reference that the caller has to release.
    KaRxObject* pAnswer = pResolver->queryX(c.pClass);
    EXPECT_EQ(pAnswer, c.answersItself ? pResolver : nullptr);
    if (pAnswer)
      pAnswer->release();
  }
  EXPECT_EQ(m_pController->plainLoads, 0);
  EXPECT_EQ(pResolver->objectId()->getObject().get(), pResolver);
}

TEST_F(LoadResolver, WithoutControllerThereIsNothingToLoad)
{
  KaDbDatabaseImpl::getImpl(m_pDb.get())->m_pFilerController.release();
  // Covers the plain and the thread-aware path; both must give null instead of failing.
  for (bool multiThreaded : {false, true})
  {
    KaObjMTLoadResolver* pResolver = onDisk<KaObjMTLoadResolver>(0x200, 7u, multiThreaded);
    EXPECT_EQ(pResolver->queryX(KaDbObject::desc()), nullptr);
    KaDbStub* pStub = pResolver->objectId();
    EXPECT_EQ(pStub->getObject().get(), pResolver);
    // Compared as a whole, so a loading mark left behind by the attempt would show.
    EXPECT_EQ(pStub->flags(), static_cast<KaUInt32>(kStubLeftOnDisk));
  }
  EXPECT_EQ(m_pController->plainLoads + m_pController->threadLoads, 0);
}

TEST_F(LoadResolver, OpeningTheStubLoadsTheObjectThroughTheController)
{
  struct Case
  {
    bool multiThreadedResolver; // with its flag off it is a plain resolver
    int plainLoads;
  } cases[] = {{false, 1}, {true, 1}};
  KaUInt64 handle = 0x300;
  for (const Case& c : cases)
  {
    m_pController->plainLoads = 0;
    // Each case takes a fresh handle, because the stub of the case before already holds a loaded
    // object.
    KaObjLoadResolver* pResolver = c.multiThreadedResolver ? onDisk<KaObjMTLoadResolver>(handle++, 41u, false)
                                                           : onDisk<KaObjLoadResolver>(handle++, 41u);
    const KaDbObjectId id = pResolver->objectId();
    EXPECT_EQ(valueOf(id), 41);
    EXPECT_EQ(m_pController->plainLoads, c.plainLoads);
    EXPECT_EQ(m_pController->lastKey, 41u);
    // Seen from inside the controller: the stub is marked as loading and emptied of its resolver
    // before the read begins.
    EXPECT_TRUE(m_pController->loadingMarkSeen);
    EXPECT_TRUE(m_pController->stubEmptySeen);
    KaDbStub* pStub = id;
    EXPECT_EQ(pStub->flags() & (kStubLoading | kStubLeftOnDisk), 0u);
    KaSmartPtr<KaDbObject> pObject = id.safeOpenObject(KaDb::kForRead);
    EXPECT_EQ(pObject->objectId(), id); // bound to its stub
    EXPECT_EQ(m_pController->plainLoads, c.plainLoads); // loaded once only
  }
}

TEST_F(LoadResolver, TheObjectComesClosedWithTheControllersReference)
{
  KaObjLoadResolver* pResolver = onDisk<KaObjLoadResolver>(0x200, 5u);
  KaDbStub* pStub = pResolver->objectId();
  // Asks the resolver directly instead of opening the id, which shows the object as the load
  // leaves it, before any open changes its state.
  KaRxObject* pAnswer = pResolver->queryX(KaDbObject::desc());
  ASSERT_NE(pAnswer, nullptr);
  auto* pObject = static_cast<KaDbObject*>(pAnswer);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  EXPECT_FALSE(pObject->isReadEnabled());
  EXPECT_FALSE(pObject->isWriteEnabled());
  EXPECT_EQ(pImpl->transSavedIn(), -1);
  EXPECT_EQ(pImpl->transModifiedIn(), -1);
  EXPECT_EQ(pStub->getObject().get(), pAnswer);
  EXPECT_EQ(pObject->numRefs(), 2); // the stub's and the caller's
  EXPECT_FALSE(pStub->isSet(kStubLoading));
  // Gives back the caller's reference; the stub's own keeps the object alive.
  pObject->release();
  EXPECT_EQ(KaTestObject::s_alive, 1);
}

TEST_F(LoadResolver, AFailedLoadLeavesTheResolverInPlace)
{
  for (bool multiThreaded : {false, true})
  {
    // The second round needs another handle, since the first one ends with its object loaded.
    KaObjMTLoadResolver* pResolver = onDisk<KaObjMTLoadResolver>(multiThreaded ? 0x201 : 0x200, 9u, multiThreaded);
    const KaDbObjectId id = pResolver->objectId();
    m_pController->failWith = eDwgObjectImproperlyRead;
    KaSmartPtr<KaDbObject> pObject;
    try
    {
      // The controller throws on the plain path and returns the code on the thread-aware one; the
      // caller gets a KaError with the same code from both.
      id.openObject(pObject, KaDb::kForRead);
      ADD_FAILURE() << "a failed load answered";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eDwgObjectImproperlyRead);
    }
    KaDbStub* pStub = id;
    // The stub was emptied for the read, so the resolver has to be put back after the failure;
    // without it the retry below could not load.
    EXPECT_EQ(pStub->getObject().get(), pResolver);
    EXPECT_EQ(pStub->flags(), static_cast<KaUInt32>(kStubLeftOnDisk)); // not erased, not loading
    m_pController->failWith = eOk;
    EXPECT_EQ(valueOf(id), 9); // asked again, it loads
  }
}

TEST_F(LoadResolver, UnloadResolversGiveTheGraphicsBack)
{
  // Lends its address as a recognisable node pointer; the test compares the pointer and has no
  // real cache behind it.
  int node = 0;
  KaGsCache* pNode = reinterpret_cast<KaGsCache*>(&node);
  const KaDbObjectId plain = onDisk<KaObjUnloadResolver>(0x200, 3u, pNode)->objectId();
  const KaDbObjectId withView = onDisk<KaObjUnloadResolverEx>(0x201, 4u, pNode, KaRxObjectPtr())->objectId();
  for (const KaDbObjectId& id : {plain, withView})
  {
    KaSmartPtr<KaDbObject> pObject = id.safeOpenObject(KaDb::kForRead);
    EXPECT_EQ(pObject->gsNode(), pNode);
  }
  // A view goes only to viewports: any other object loads as usual.
  const KaDbObjectId other =
      onDisk<KaObjUnloadResolverEx>(0x202, 6u, pNode, KaRxObjectPtr(karxCreateDictionary().get()))
          ->objectId();
  EXPECT_EQ(valueOf(other), 6);
}

// A reloaded viewport record or viewport entity gets back the graphics view its unload kept, closed as it is.
TEST_F(LoadResolver, ExtendedUnloadResolverGivesViewportsTheirViewBack)
{
  KaSmartPtr<KaGsView> pView = KaRxObjectImpl<KaGsRecordingView, KaGsView>::createObject(KaGsClientViewInfo());
  // The opened record is held only within this statement, so the view pointer is read out here;
  // pView keeps the view itself alive for the comparison.
  const KaGsView* pRecordView =
      KaDbViewportTableRecordImpl::getImpl(KaDbViewportTableRecord::cast(
          onDisk<KaObjUnloadResolverEx>(0x210, static_cast<KaUInt32>(kViewportRecordKey), nullptr, KaRxObjectPtr(pView.get()))
              ->objectId().safeOpenObject(KaDb::kForRead).get()).get())->m_pGsView;
  EXPECT_EQ(pRecordView, pView.get());
  KaDbViewportPtr pViewport = KaDbViewport::cast(
      onDisk<KaObjUnloadResolverEx>(0x211, static_cast<KaUInt32>(kViewportKey), nullptr, KaRxObjectPtr(pView.get()))
          ->objectId().safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pViewport.isNull());
  EXPECT_EQ(pViewport->gsView(), pView.get());
  // Kept from the unload through the installed link.
  const KaObjUnloadResolverEx::ViewLink* pLink = KaObjUnloadResolverEx::viewLink();
  ASSERT_NE(pLink, nullptr);
  EXPECT_EQ(pLink->get(pViewport.get()), pView.get());
  pViewport.release();
}

TEST_F(LoadResolver, MultiThreadedResolverLoadsThroughTheThreadAwareOperation)
{
  // On the calling thread, through the stub.
  KaObjMTLoadResolver* pResolver = onDisk<KaObjMTLoadResolver>(0x200, 12u, true);
  const KaDbObjectId id = pResolver->objectId();
  EXPECT_EQ(valueOf(id), 12);
  EXPECT_EQ(m_pController->plainLoads, 0);
  EXPECT_EQ(m_pController->threadLoads, 1);
  // The index passed when the load runs on the calling thread: -1 as an unsigned 32-bit number,
  // 0xFFFFFFFF, which differs from worker indices such as the 3 below.
  EXPECT_EQ(m_pController->lastThread, static_cast<KaUInt32>(-1));
  EXPECT_EQ(m_pController->lastResolver, pResolver);
  EXPECT_TRUE(m_pController->loadingMarkSeen);
  EXPECT_TRUE(m_pController->stubEmptySeen);
  EXPECT_EQ(static_cast<KaDbStub*>(id)->flags() & (kStubLoading | kStubLeftOnDisk), 0u);

  // On a worker: the stub keeps the object with its one reference, closed.
  KaObjMTLoadResolver* pWorkerResolver = onDisk<KaObjMTLoadResolver>(0x201, 13u, true);
  // The load replaces the resolver in the stub while the resolver's own method is still running.
  // This reference keeps it alive until the call has returned.
  KaSmartPtr<KaObjMTLoadResolver> keep(pWorkerResolver);
  const KaDbObjectId workerId = pWorkerResolver->objectId();
  // Called on this thread; only the index is that of a worker. It needs no open, and the result
  // comes as a code.
  EXPECT_EQ(pWorkerResolver->loadObject(m_pController.get(), 3), eOk);
  EXPECT_EQ(m_pController->lastThread, 3u);
  KaDbStub* pStub = workerId;
  // Bound as a reference to the stub's own pointer: a copy would add one to the count checked
  // below. That count is 1, not the 2 seen after queryX, because no caller was handed the object.
  const KaRxObjectPtr& pHeld = pStub->getObject();
  ASSERT_NE(dynamic_cast<KaTestObject*>(pHeld.get()), nullptr);
  EXPECT_EQ(pHeld->numRefs(), 1);
  EXPECT_FALSE(static_cast<KaDbObject*>(pHeld.get())->isReadEnabled());
  EXPECT_EQ(pStub->flags() & (kStubLoading | kStubLeftOnDisk), 0u);
  EXPECT_EQ(valueOf(workerId), 13);

  // The controller's own answer comes back; the stub keeps its resolver.
  KaObjMTLoadResolver* pRefused = onDisk<KaObjMTLoadResolver>(0x202, 14u, true);
  KaSmartPtr<KaObjMTLoadResolver> keepRefused(pRefused);
  m_pController->failWith = eUnsupportedMethod;
  // The code is returned unchanged, not thrown as it is when the id is opened.
  EXPECT_EQ(pRefused->loadObject(m_pController.get(), 0), eUnsupportedMethod);
  EXPECT_EQ(pRefused->objectId()->getObject().get(), pRefused);
  EXPECT_EQ(pRefused->objectId()->flags(), static_cast<KaUInt32>(kStubLeftOnDisk));
}
