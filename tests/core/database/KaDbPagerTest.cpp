/*
 * Checks how closed database objects are moved out of memory and brought back when opened. Closing
 * an object queues its id; pageObjects then walks the queue, asks the controller about each
 * object, and either writes a page or, for an unchanged object of a file, leaves it to be read
 * from that file again. In both cases a resolver takes the object's place in the stub, and the
 * next open goes through it. The tests use an in-memory controller that the host hands out, and
 * watch stub flags, the queue, the pages and the number of live test objects.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectReactor.h"
#include "KaDbPageFiler.h"
#include "KaDbPager.h"
#include "KaDbPlotSettings.h"
#include "KaDbSetPlotSettingsPE.h"
#include "KaFileDependencyManager.h"
#include "KaDbStub.h"
#include "KaMemoryStreamImpl.h"
#include "KaObjPageResolver2.h"
#include "KaObjUnloadResolverEx.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaGsRecordingView.h"
#include "KaRxObjectImpl.h"

#include <cstring>
#include <map>
#include "KaResultOf.h"

#include <optional>
#include <vector>

namespace
{
// A page store in memory with knobs for the answers the pager must honour.
class TestPageController : public KaDbPageController
{
public:
  // The pager's type comes from here, so a test has to set it before paging is initialized.
  KaUInt32 pagingType() const override { return type; }
  KaSmartPtr<KaStreamBuf> read(KaInt64 key) override
  {
    auto it = pages.find(key);
    // An unknown key gives a null stream and no exception; turning that into a failed open is left
    // to the caller.
    if (it == pages.end())
      return KaSmartPtr<KaStreamBuf>();
    KaSmartPtr<KaStreamBuf> pStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(64u);
    pStream->putBytes(it->second.data(), static_cast<KaUInt32>(it->second.size()));
    // Writing leaves the position at the end, so without the rewind a reader would find no bytes.
    pStream->rewind();
    return pStream;
  }
  // Takes the bytes from the stream's current position to its end and returns a new key through
  // the parameter, whatever key came in. Keys rise from 100, so the last entry of the map is the
  // page written last. The call is counted before it may be declined, so writes tells how often a
  // page was offered.
  bool write(KaInt64& key, KaStreamBuf* pStream) override
  {
    ++writes;
    if (declineWrites)
      return false;
    std::vector<KaUInt8> bytes(static_cast<std::size_t>(pStream->length() - pStream->tell()));
    pStream->getBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    key = nextKey++;
    pages[key] = std::move(bytes);
    return true;
  }
  void setDatabase(KaDbDatabase* pDb) override { pDatabase = pDb; }
  KaDbDatabase* database() override { return pDatabase; }
  // An object without an entry may be paged; an entry gives the answer for that one stub.
  KaResult subPage(const KaDbObjectId& id) override
  {
    auto it = answers.find(static_cast<KaDbStub*>(id));
    return it == answers.end() ? eOk : it->second;
  }

  KaUInt32 type = kPagingPage;
  bool declineWrites = false;
  int writes = 0;
  KaInt64 nextKey = 100;
  std::map<KaInt64, std::vector<KaUInt8>> pages;
  std::map<KaDbStub*, KaResult> answers;
  KaDbDatabase* pDatabase = nullptr;
};

// A host whose lifetime is ruled by the fixture, so its reference calls do nothing. It hands out
// whatever pController holds, and a null one means a database without paging.
class PagingHost : public KaDbHostAppServices
{
public:
  void addRef() override {}
  void release() override {}
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  KaRxObjectPtr newPageController() override { return KaRxObjectPtr(pController.get()); }
  KaSmartPtr<TestPageController> pController;
};

class CountingReactor : public KaDbObjectReactor
{
public:
  void goodbye(const KaDbObject*) override { ++goodbyes; }
  int goodbyes = 0;
};

// The controller of a file whose objects cannot be read again.
class UnreadableFile : public KaDbFilerController
{
public:
  // The particular error code lets a test tell a failed read from the file apart from other
  // errors. The using declaration below keeps the base's other loadObject overloads visible, which
  // this override would otherwise hide.
  KaSmartPtr<KaDbObject> loadObject(KaUInt64) override { throw KaError(eNotImplementedYet); }
  using KaDbFilerController::loadObject;
};

// Gives each test a started core, a host and helpers that make objects, read them and look at
// their paging state. The host is an optional so that it can be made after the core starts and
// destroyed before the core stops; a plain member would outlive TearDown.
class KaDbPagerTest : public KaCoreTest
{
protected:
  // The host lives while the core is started.
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pHost.emplace();
  }
  void TearDown() override
  {
    m_pHost.reset();
    KaCoreTest::TearDown();
  }

  // A database of the host, with paging set up as a new drawing does.
  KaDbDatabasePtr newPagedDatabase(KaUInt32 type)
  {
    // A new controller for each database keeps pages, answers and counts of an earlier one out of
    // the test. The type is set first because initializePaging decides by it whether to make a
    // pager.
    host().pController = KaRxObjectImpl<TestPageController>::createObject();
    host().pController->type = type;
    KaDbDatabasePtr pDb = host().createDatabase(false);
    KaDbDatabaseImpl::getImpl(pDb.get())->initializePaging();
    return pDb;
  }
  static KaDbPager* pagerOf(const KaDbDatabasePtr& pDb) { return KaDbDatabaseImpl::getImpl(pDb.get())->pager(); }
  // A closed object of the test class holding the value.
  static KaDbObjectId addObject(const KaDbDatabasePtr& pDb, int value, const KaDbObjectId& owner = KaDbObjectId())
  {
    // The smart pointer ends with this method and so closes the object, which is what puts it in
    // the pager's queue. Tests therefore get an id that is ready to be paged.
    KaSmartPtr<KaTestObject> pObject = newObject();
    pObject->setValue(value);
    return pDb->addKaDbObject(pObject.get(), owner);
  }
  static int valueOf(const KaDbObjectId& id)
  {
    // Opening brings a paged object back, and the second argument lets an erased one be opened
    // too. When the pointer ends the object is closed and queued again, so calling this changes
    // the state a test looks at.
    KaSmartPtr<KaTestObject> pObject(id.openObject(KaDb::kForRead, true));
    return pObject->value();
  }
  // Reads only the flag on the stub, so asking does not bring the object back.
  static bool isPagedOut(const KaDbObjectId& id) { return id->isSet(kStubPagedOut); }

  std::optional<PagingHost> m_pHost;
  PagingHost& host() { return *m_pHost; }
};

TEST_F(KaDbPagerTest, WithoutControllerNothingIsPaged)
{
  // The host has no controller yet, because newPagedDatabase was not used, so initializePaging has
  // nothing to make a pager from.
  KaDbDatabasePtr pDb = host().createDatabase(false);
  KaDbDatabaseImpl::getImpl(pDb.get())->initializePaging();
  const KaDbObjectId id = addObject(pDb, 1);
  EXPECT_FALSE(KaDbDatabaseImpl::getImpl(pDb.get())->isPagingSupported());
  EXPECT_FALSE(pDb->enqueuePaging(id));
  EXPECT_FALSE(pDb->pageObjects());
  EXPECT_FALSE(id->hasData(kStubAuxPager));
  // Queueing and paging just answer false without a pager, but attaching a load key is an error.
  EXPECT_THROW(KaDbDatabaseImpl::getImpl(pDb.get())->attachUnloadingData(id, 1), KaError);
}

TEST_F(KaDbPagerTest, PagerExistsOnlyForPagingTypesThatCanWork)
{
  // Unloading alone needs a partially opened drawing, which no drawing is without the file module.
  const struct
  {
    // The types that contain bit 2 get a pager (2, 3 and 6) and those without it get none (0, 1, 4
    // and 5).
    KaUInt32 type;
    bool pager;
  } cases[] = {{0, false}, {1, false}, {4, false}, {5, false}, {2, true}, {3, true}, {6, true}};
  for (const auto& c : cases)
  {
    KaDbDatabasePtr pDb = newPagedDatabase(c.type);
    EXPECT_EQ(pagerOf(pDb) != nullptr, c.pager) << c.type;
    // The controller learns its database even when its type leads to no pager.
    EXPECT_EQ(host().pController->pDatabase, pDb.get()) << c.type;
    if (c.pager)
      EXPECT_EQ(pagerOf(pDb)->pagingType(), c.type);
  }
}

TEST_F(KaDbPagerTest, PagedObjectComesBackWithItsData)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId owner = addObject(pDb, 7);
  const KaDbObjectId id = addObject(pDb, 42, owner);
  // Closing queued both, oldest first.
  EXPECT_EQ(pagerOf(pDb)->queuedIds(), (std::vector<KaDbStub*>{owner, id}));
  ASSERT_EQ(KaTestObject::s_alive, 2);

  EXPECT_TRUE(pDb->pageObjects());
  // Paging destroys the objects and does not merely mark them, so the live count falls from 2 to
  // 0.
  EXPECT_EQ(KaTestObject::s_alive, 0);
  EXPECT_TRUE(isPagedOut(id));
  EXPECT_TRUE(pagerOf(pDb)->queuedIds().empty());
  ASSERT_EQ(host().pController->pages.size(), 2u);
  // The record starts with the class, the stub and the graphics node, as raw addresses.
  const std::vector<KaUInt8>& page = host().pController->pages.rbegin()->second;
  // Three addresses of eight bytes make 24. The size is asserted before the copy, which would
  // otherwise read past a shorter page. This is the page of id, which was queued after its owner
  // and so written last.
  ASSERT_GE(page.size(), 24u);
  void* head[3];
  std::memcpy(head, page.data(), sizeof(head));
  EXPECT_EQ(head[0], KaTestObject::desc());
  EXPECT_EQ(head[1], static_cast<KaDbStub*>(id));
  EXPECT_EQ(head[2], nullptr);

  {
    KaSmartPtr<KaTestObject> pObject(id.openObject(KaDb::kForRead));
    ASSERT_FALSE(pObject.isNull());
    EXPECT_EQ(pObject->value(), 42);
    EXPECT_EQ(pObject->ownerId(), owner);
    EXPECT_EQ(pObject->objectId(), id);
    // Coming back must not look like an edit or a creation, although the object has just been
    // built anew from its page.
    EXPECT_FALSE(pObject->isModified());
    EXPECT_FALSE(pObject->isNewObject());
    EXPECT_FALSE(pObject->isWriteEnabled());
    EXPECT_FALSE(isPagedOut(id));
    EXPECT_FALSE(pagerOf(pDb)->isQueued(id));
  }
  // Closed again: a candidate once more, and it can go out and come back again.
  EXPECT_TRUE(pagerOf(pDb)->isQueued(id));
  EXPECT_TRUE(pDb->pageObjects());
  EXPECT_TRUE(isPagedOut(id));
  EXPECT_EQ(valueOf(id), 42);
  EXPECT_EQ(valueOf(owner), 7);
}

TEST_F(KaDbPagerTest, ErasedObjectComesBackErased)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  // With undo recording the erase can be undone, so the object keeps its id.
  KaDbDatabaseImpl::getImpl(pDb.get())->disableUndoRecording(false);
  pDb->startUndoRecord();
  const KaDbObjectId id = addObject(pDb, 5);
  ASSERT_EQ(id.openObject(KaDb::kForWrite)->erase(), eOk);
  ASSERT_TRUE(pDb->pageObjects());
  ASSERT_TRUE(isPagedOut(id));
  // The erased state can be asked of the id while the object is out. The read that follows works
  // because valueOf also opens erased objects.
  EXPECT_TRUE(id.isErased());
  EXPECT_EQ(valueOf(id), 5);
  EXPECT_TRUE(id.isErased());
}

TEST_F(KaDbPagerTest, ErasedObjectWithoutUndoLeavesTheQueueUnpaged)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId id = addObject(pDb, 5);
  ASSERT_EQ(id.openObject(KaDb::kForWrite)->erase(), eOk);
  // Either outcome is accepted here: the id is marked as permanently erased, or its stub holds no
  // object any more.
  ASSERT_TRUE(id->isSet(kStubPermanentlyErased) || id->getObject().isNull());
  ASSERT_TRUE(pDb->pageObjects());
  EXPECT_FALSE(pagerOf(pDb)->isQueued(id));
  EXPECT_FALSE(isPagedOut(id));
  EXPECT_EQ(host().pController->writes, 0);
}

TEST_F(KaDbPagerTest, QueueKeepsEachIdOnceAtItsLatestPlace)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId a = addObject(pDb, 1);
  const KaDbObjectId b = addObject(pDb, 2);
  const KaDbObjectId c = addObject(pDb, 3);
  EXPECT_TRUE(pDb->enqueuePaging(a));
  // Starting from a, b, c, the first call moves an id from the head of the queue. The next one
  // moves c out of the middle of b, c, a, so both ways of relinking are covered.
  EXPECT_EQ(pagerOf(pDb)->queuedIds(), (std::vector<KaDbStub*>{b, c, a}));
  EXPECT_TRUE(pDb->enqueuePaging(c));
  EXPECT_EQ(pagerOf(pDb)->queuedIds(), (std::vector<KaDbStub*>{b, a, c}));
  // The database's own stub heads the queue and is never queued itself.
  EXPECT_TRUE(pDb->enqueuePaging(pDb->objectId()));
  EXPECT_EQ(pagerOf(pDb)->queuedIds().size(), 3u);
}

TEST_F(KaDbPagerTest, NoQueueTypeQueuesNothing)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage | KaDbPageController::kPagingNoQueue);
  const KaDbObjectId id = addObject(pDb, 1);
  // The result is true although nothing is queued: it says that the database has a pager, not that
  // the id went into the queue.
  EXPECT_TRUE(pDb->enqueuePaging(id));
  EXPECT_TRUE(pagerOf(pDb)->queuedIds().empty());
  EXPECT_TRUE(pDb->pageObjects());
  EXPECT_FALSE(isPagedOut(id));
  // A single object can still be moved on request.
  EXPECT_EQ(pagerOf(pDb)->pageObject(id), eOk);
  EXPECT_TRUE(isPagedOut(id));
  EXPECT_EQ(valueOf(id), 1);
}

TEST_F(KaDbPagerTest, OpenObjectIsNotMoved)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId id = addObject(pDb, 1);
  // The pointer stays in scope to the end of the test, so the object is open during both attempts.
  KaDbObjectPtr pOpen = id.openObject(KaDb::kForRead);
  // Asked for one object, the pager reports why it cannot move it. A run over the queue passes
  // over the same object, still answers true and keeps it queued for later.
  EXPECT_EQ(pagerOf(pDb)->pageObject(id), eInvalidOpenState);
  EXPECT_TRUE(pDb->pageObjects());
  EXPECT_FALSE(isPagedOut(id));
  EXPECT_TRUE(pagerOf(pDb)->isQueued(id));
  EXPECT_EQ(host().pController->writes, 0);
}

TEST_F(KaDbPagerTest, ControllerAnswersAreHonoured)
{
  // A skipped object stays queued and the run goes on: skipping 1 pages 0 and 2 and leaves one id.
  // A stop keeps that object and all behind it: stopping at 1 pages only 0 and leaves two.
  const struct
  {
    int vetoed;      // index of the object answered
    KaResult answer; // 311 skips that object, 312 ends the run there
    std::vector<bool> pagedOut;
    int queuedLeft;
  } cases[] = {
      {0, eSkipObjPaging, {false, true, true}, 1},
      {1, eSkipObjPaging, {true, false, true}, 1},
      {1, eStopPaging, {true, false, false}, 2},
      {0, eStopPaging, {false, false, false}, 3},
      {2, eStopPaging, {true, true, false}, 1},
  };
  for (const auto& c : cases)
  {
    KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
    const KaDbObjectId ids[3] = {addObject(pDb, 10), addObject(pDb, 11), addObject(pDb, 12)};
    host().pController->answers[ids[c.vetoed]] = c.answer;
    EXPECT_TRUE(pDb->pageObjects());
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(isPagedOut(ids[i]), c.pagedOut[i]) << c.vetoed << "/" << c.answer << " #" << i;
    // The queue has to be counted before the values are read, since each read closes its object
    // and queues it again.
    EXPECT_EQ(pagerOf(pDb)->queuedIds().size(), static_cast<std::size_t>(c.queuedLeft));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(valueOf(ids[i]), 10 + i);
  }
}

TEST_F(KaDbPagerTest, DeclinedPageLeavesObjectInMemoryAndQueued)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId a = addObject(pDb, 1);
  const KaDbObjectId b = addObject(pDb, 2);
  host().pController->declineWrites = true;
  EXPECT_TRUE(pDb->pageObjects());
  // Each object was offered once: a declined object does not come round again in the same run.
  EXPECT_EQ(host().pController->writes, 2);
  EXPECT_FALSE(isPagedOut(a));
  EXPECT_FALSE(isPagedOut(b));
  // Declining does not cost the objects their places: the queue has the same order as before the
  // run.
  EXPECT_EQ(pagerOf(pDb)->queuedIds(), (std::vector<KaDbStub*>{a, b}));
  EXPECT_EQ(KaTestObject::s_alive, 2);
  EXPECT_EQ(valueOf(a), 1);
}

TEST_F(KaDbPagerTest, PermanentlyErasedIdIsOnlyRemovedFromQueue)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId a = addObject(pDb, 1);
  const KaDbObjectId b = addObject(pDb, 2);
  // The flag is set by hand while the object is still in memory and queued, so the pager meets an
  // id that died after it was queued.
  a->setFlags(kStubPermanentlyErased, true);
  EXPECT_TRUE(pDb->pageObjects());
  // The pager's data on the stub goes together with the place in the queue.
  EXPECT_FALSE(a->hasData(kStubAuxPager));
  EXPECT_FALSE(isPagedOut(a));
  EXPECT_TRUE(isPagedOut(b));
  EXPECT_EQ(host().pController->writes, 1);
}

TEST_F(KaDbPagerTest, UnknownPageKeyFailsTheOpen)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId id = addObject(pDb, 1);
  ASSERT_TRUE(pDb->pageObjects());
  const auto saved = host().pController->pages;
  host().pController->pages.clear();
  // The two forms of open report the same failure differently: the one returning a pointer gives
  // null, and the one filling a pointer throws.
  EXPECT_TRUE(id.openObject(KaDb::kForRead).isNull());
  try
  {
    KaDbObjectPtr pObject;
    id.openObject(pObject, KaDb::kForRead);
    ADD_FAILURE() << "open of a lost page succeeded";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  // The failed open must leave the stub as it was; otherwise the page could not be found again
  // once the store has it back.
  EXPECT_TRUE(isPagedOut(id));
  // The store finds the page again: the object is still reachable.
  host().pController->pages = saved;
  EXPECT_EQ(valueOf(id), 1);
}

// A page whose addresses differ from the ones it was written with is refused before any is used.
TEST_F(KaDbPagerTest, TamperedPageIsRefusedBeforeItsAddressesAreUsed)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId id = addObject(pDb, 5);
  ASSERT_TRUE(pDb->pageObjects());
  // This is a reference into the controller's store, so changing it changes what the next read
  // returns.
  std::vector<KaUInt8>& page = host().pController->pages.begin()->second;
  const std::vector<KaUInt8> saved = page;
  for (const std::size_t at : {std::size_t(0), sizeof(void*), 2 * sizeof(void*)}) // class, stub, graphics node
  {
    // The page is restored before each round, so only one of the three addresses is wrong at a
    // time.
    page = saved;
    // One flipped bit is enough. The graphics node was written as null, so in the last round it
    // turns into an address that is not null.
    page[at] ^= 0x40;
    KaDbObjectPtr pObject;
    EXPECT_EQ(kaResultOf([&] { id.openObject(pObject, KaDb::kForRead); }), eInvalidInput) << at;
    // Each refusal leaves the object paged out, so the next round really reads the page again.
    EXPECT_TRUE(isPagedOut(id));
  }
  page = saved;
  EXPECT_EQ(valueOf(id), 5);
}

TEST_F(KaDbPagerTest, ReactorsTravelWithThePage)
{
  // The reactor is made outside the inner block so that its counts can still be read after the
  // database has ended.
  KaSmartPtr<CountingReactor> pReactor = KaRxObjectImpl<CountingReactor>::createObject();
  const long refsAlone = pReactor->numRefs();
  {
    KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
    const KaDbObjectId plain = addObject(pDb, 1);
    const KaDbObjectId watched = addObject(pDb, 2);
    // The object is open only for this statement and is closed at its end; left open, it would not
    // be paged below.
    watched.openObject(KaDb::kForRead)->addReactor(pReactor.get());
    const long refsAttached = pReactor->numRefs();
    ASSERT_TRUE(pDb->pageObjects());

    // The kind of resolver depends on the object: one without reactors gets the plain resolver,
    // one with reactors gets a resolver that carries them.
    auto* pPlain = dynamic_cast<KaObjPageResolver*>(plain->getObject().get());
    ASSERT_NE(pPlain, nullptr);
    EXPECT_FALSE(pPlain->hasReactors());
    auto* pWatched = dynamic_cast<KaObjPageResolver2*>(watched->getObject().get());
    ASSERT_NE(pWatched, nullptr);
    EXPECT_TRUE(pWatched->hasReactors());
    // The page holds the reference the object held; paging is no goodbye.
    EXPECT_EQ(pReactor->numRefs(), refsAttached);
    EXPECT_EQ(pReactor->goodbyes, 0);

    {
      // The inner block closes the object again, without which the second run could not move it.
      KaDbObjectPtr pBack = watched.openObject(KaDb::kForRead);
      const KaDbObjectReactorArray reactors = pBack->getTransientReactors();
      ASSERT_EQ(reactors.size(), 1u);
      EXPECT_EQ(reactors[0].get(), pReactor.get());
    }
    EXPECT_EQ(pReactor->numRefs(), refsAttached);
    // Out again, and left out for the database's end.
    ASSERT_TRUE(pDb->pageObjects());
    ASSERT_TRUE(isPagedOut(watched));
  }
  // The end brought the object back and released it: the reactor heard goodbye and got its reference back.
  EXPECT_EQ(pReactor->goodbyes, 1);
  EXPECT_EQ(pReactor->numRefs(), refsAlone);
  EXPECT_EQ(KaTestObject::s_alive, 0);
}

TEST_F(KaDbPagerTest, DatabaseEndFreesPagedAndQueuedObjects)
{
  {
    KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
    for (int i = 0; i < 5; ++i)
      addObject(pDb, i);
    // The fourth of five queued ids stops the run, so three objects are paged and two stay in
    // memory. The database then ends with both kinds present and has to free them all.
    host().pController->answers[pagerOf(pDb)->queuedIds()[3]] = eStopPaging;
    ASSERT_TRUE(pDb->pageObjects());
    EXPECT_EQ(KaTestObject::s_alive, 2);
  }
  EXPECT_EQ(KaTestObject::s_alive, 0);
}

TEST_F(KaDbPagerTest, PagesOfAnEndedPagerFailCleanly)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  const KaDbObjectId id = addObject(pDb, 1);
  ASSERT_TRUE(pDb->pageObjects());
  // Ends the pager while the database lives on. The page is still in the controller, but nothing
  // can resolve it any more, so opening has to throw and leave the object marked as paged out.
  KaDbDatabaseImpl::getImpl(pDb.get())->finalizePaging();
  EXPECT_FALSE(pDb->pageObjects());
  EXPECT_FALSE(pDb->enqueuePaging(id));
  KaDbObjectPtr pObject;
  EXPECT_THROW(id.openObject(pObject, KaDb::kForRead), KaError);
  EXPECT_TRUE(isPagedOut(id));
}

TEST_F(KaDbPagerTest, UnchangedObjectOfOpenFileIsUnloaded)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage | KaDbPageController::kPagingUnload);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());
  const KaDbObjectId same = addObject(pDb, 1);
  const KaDbObjectId modified = addObject(pDb, 2);
  // The flag and the load key 77 together stand for an object that was read from a file and not
  // changed since.
  same->setFlags(kStubSameOnDisk, true);
  pImpl->attachUnloadingData(same, 77);

  // Without the file's filer controller nothing can be read again: both are paged.
  const KaDbObjectId withoutFile = addObject(pDb, 3);
  withoutFile->setFlags(kStubSameOnDisk, true);
  ASSERT_EQ(pagerOf(pDb)->pageObject(withoutFile), eOk);
  EXPECT_TRUE(isPagedOut(withoutFile));

  // With a filer controller present, the unchanged object can be left to its file and needs no
  // page.
  pImpl->m_pFilerController = KaRxObjectImpl<UnreadableFile, KaDbFilerController>::createObject().get();
  ASSERT_TRUE(pDb->pageObjects());
  EXPECT_TRUE(isPagedOut(modified));
  EXPECT_TRUE(same->isSet(kStubLeftOnDisk));
  // The flag gives way to kStubLeftOnDisk, which tells that the object itself is no longer in
  // memory.
  EXPECT_FALSE(same->isSet(kStubSameOnDisk));
  auto* pResolver = dynamic_cast<KaObjUnloadResolver*>(same->getObject().get());
  ASSERT_NE(pResolver, nullptr);
  EXPECT_EQ(pResolver->loadKey(), 77u);
  EXPECT_EQ(pResolver->objectId(), same);
  EXPECT_EQ(KaTestObject::s_alive, 0);
  // Reading it back is the file module's work; when that fails, the stub keeps its resolver.
  try
  {
    KaDbObjectPtr pObject;
    same.openObject(pObject, KaDb::kForRead);
    ADD_FAILURE() << "unloaded object opened";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotImplementedYet);
  }
  // After the failed read the same resolver is still in place and the loading flag is cleared, so
  // the stub is not stuck halfway and a later open could try again.
  EXPECT_EQ(same->getObject().get(), static_cast<KaRxObject*>(pResolver));
  EXPECT_TRUE(same->isSet(kStubLeftOnDisk));
  EXPECT_FALSE(same->isSet(kStubLoading));
  EXPECT_EQ(valueOf(modified), 2);
  pImpl->m_pFilerController.release();
}

// An unloaded viewport record leaves its graphics view with its resolver, for the reload to give back.
TEST_F(KaDbPagerTest, UnloadedViewportKeepsItsGraphicsView)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingUnload);
  // The database gets no pager for this type, so the test makes one. Declared after pDb, it is
  // destroyed before the database whose stub it was given.
  KaDbPager pager(KaDbPageController::kPagingUnload, host().pController.get(), pDb->objectId());
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());
  pImpl->m_pFilerController = KaRxObjectImpl<UnreadableFile, KaDbFilerController>::createObject().get();
  KaSmartPtr<KaGsView> pView = KaRxObjectImpl<KaGsRecordingView, KaGsView>::createObject(KaGsClientViewInfo());
  KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::createObject();
  pRecord->setGsView(pView.get());
  const KaDbObjectId id = pDb->addKaDbObject(pRecord.get());
  // Closes the record, since an open object is not moved.
  pRecord.release();
  id->setFlags(kStubSameOnDisk, true);
  // The test never calls enqueue, so attaching the load key has to be enough to bring the record
  // into the run.
  pager.attachUnloadingData(id, 12);
  pager.pageObjects();
  ASSERT_TRUE(id->isSet(kStubLeftOnDisk));
  auto* pResolver = dynamic_cast<KaObjUnloadResolverEx*>(id->getObject().get());
  ASSERT_NE(pResolver, nullptr);
  EXPECT_EQ(pResolver->gsView().get(), static_cast<KaRxObject*>(pView.get()));
  EXPECT_EQ(pResolver->loadKey(), 12u);
  pImpl->m_pFilerController.release();
}

TEST_F(KaDbPagerTest, UnloadOnlyPagerLeavesModifiedObjectInMemory)
{
  // No drawing is partially opened yet, so such a pager is only made by hand.
  KaDbDatabasePtr pDb = newPagedDatabase(0);
  // Without a pager of the database, closing an object queues nothing, which is why the test calls
  // enqueue itself.
  ASSERT_EQ(pagerOf(pDb), nullptr);
  KaDbPager pager(KaDbPageController::kPagingUnload, host().pController.get(), pDb->objectId());
  const KaDbObjectId id = addObject(pDb, 4);
  pager.enqueue(id);
  // The object has a load key but not the kStubSameOnDisk flag, so its file cannot stand in for
  // it. This pager may not write pages either, so the object has to stay in memory and queued.
  pager.attachUnloadingData(id, 9);
  pager.pageObjects();
  EXPECT_FALSE(isPagedOut(id));
  EXPECT_FALSE(id->isSet(kStubLeftOnDisk));
  EXPECT_TRUE(pager.isQueued(id));
  EXPECT_EQ(host().pController->writes, 0);
  EXPECT_EQ(KaTestObject::s_alive, 1);
}

TEST_F(KaDbPagerTest, PageFilerSpeaksTheNewestVersionOfItsDatabase)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaDbPageFiler> pFiler = KaDbPageFiler::createObject(pDb.get());
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  EXPECT_EQ(pFiler->filerType(), KaDb::kPageFiler);
  EXPECT_EQ(pFiler->dwgVersion(&maint), 33);
  EXPECT_EQ(maint, 55);
  EXPECT_EQ(pFiler->database(), pDb.get());
  pFiler->wrInt32(-9);
  pFiler->wrAddress(pDb.get());
  // One position serves both writing and reading, so the filer goes back to the start and the
  // values are read in the order they were written.
  pFiler->seek(0, KaDb::kSeekFromStart);
  EXPECT_EQ(pFiler->rdInt32(), -9);
  EXPECT_EQ(pFiler->rdAddress(), pDb.get());
}
} // namespace

TEST_F(KaDbPagerTest, XrecordWithoutReferenceTranslationComesBackAsItWas)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  KaDbObjectId id;
  {
    // The block ends by closing the record after its last change, so that the run below can move
    // it.
    KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::createObject();
    id = pDb->addKaDbObject(pRec.get());
    KaResBufPtr pChain = KaResBuf::newRb(1, KaString(L"kept"));
    pChain->setNext(KaResBuf::newRb(70, static_cast<KaInt16>(5)).get());
    pRec->setFromRbChain(pChain.get(), pDb.get());
    pRec->setXlateReferences(false);
  }
  ASSERT_TRUE(pDb->pageObjects());
  ASSERT_TRUE(isPagedOut(id));
  KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::cast(id.openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pRec.isNull());
  EXPECT_FALSE(pRec->isXlateReferences());
  KaResBufPtr pChain = pRec->rbChain(pDb.get());
  ASSERT_FALSE(pChain.isNull());
  EXPECT_EQ(pChain->getString(), KaString(L"kept"));
  ASSERT_FALSE(pChain->next().isNull());
  // The second link is checked as well, so a chain cut off after its first value would be noticed.
  EXPECT_EQ(pChain->next()->getInt16(), 5);
}

// A page setup that comes back from its page is the one whose files the drawing counts already.
TEST_F(KaDbPagerTest, APageSetupBackFromItsPageCountsItsFilesOnce)
{
  KaDbDatabasePtr pDb = newPagedDatabase(KaDbPageController::kPagingPage);
  KaStaticRxObject<KaDbSetPlotSettingsPE> set;
  KaDbObjectId id;
  {
    KaSmartPtr<KaDbPlotSettings> p(KaDbPlotSettings::desc()->create());
    // The style sheet is set while the page setup belongs to no database, so the count of 1 below
    // comes from adding it.
    ASSERT_EQ(set.setStyleSheet(p.get(), KaString(L"mono.ctb")), eOk);
    id = pDb->addKaDbObject(p.get());
  }
  // Gives the drawing's reference count for the style sheet file, or 0 when there is no entry for
  // it.
  const auto count = [&] {
    KaFileDependencyInfoPtr pEntry;
    const KaResult res = kadbFileDependencyManager(pDb.get())->getEntry(KaString(L"Acad:PlotStyle"), KaString(L"mono.ctb"), pEntry, true);
    return res == eOk ? static_cast<int>(pEntry->m_referenceCount) : 0;
  };
  ASSERT_EQ(count(), 1);
  ASSERT_TRUE(pDb->pageObjects());
  ASSERT_TRUE(isPagedOut(id));
  {
    // Opening for write must not count the file again either: the count has to stay 1 and not
    // become 2.
    KaSmartPtr<KaDbPlotSettings> p(id.openObject(KaDb::kForWrite));
    ASSERT_FALSE(p.isNull());
    EXPECT_EQ(p->getCurrentStyleSheet(), KaString(L"mono.ctb"));
  }
  EXPECT_EQ(count(), 1);
  // Erasing gives back one reference. Had the return from the page added a second, the count would
  // be left at 1 here.
  KaSmartPtr<KaDbPlotSettings>(id.openObject(KaDb::kForWrite))->erase();
  EXPECT_EQ(count(), 0);
}
