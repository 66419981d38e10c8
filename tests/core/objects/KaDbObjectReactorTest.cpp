#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbObjectReactor.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
// An object that hears the objects it is a persistent reactor of.
class ListeningObject : public KaTestObject
{
public:
  static KaRxClass* g_pListenerDesc;
  KaRxClass* isA() const override { return g_pListenerDesc; }
  void modified(const KaDbObject*) override { ++heard; }
  void recvPropagateModify(const KaDbObject* pSubObject) override
  {
    KaTestObject::recvPropagateModify(pSubObject);
    ++told;
  }
  static int heard;
  static int told;
};
KaRxClass* ListeningObject::g_pListenerDesc = nullptr;
int ListeningObject::heard = 0;
int ListeningObject::told = 0;

class CountingDbReactor : public KaDbDatabaseReactor
{
public:
  void addRef() override {}
  void release() override {}
  void objectModified(const KaDbDatabase*, const KaDbObject*) override { ++modified; }
  int modified = 0;
};

// Keeps a reference to the object it hears, as a reactor that holds on does.
class HoldingReactor : public KaDbObjectReactor
{
public:
  void addRef() override {}
  void release() override {}
  void modified(const KaDbObject* pObject) override { held = const_cast<KaDbObject*>(pObject); }
  KaDbObjectPtr held;
};

class ObjectReactors : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    ListeningObject::g_pListenerDesc = newKaRxClass(L"KaTestListener", KaTestObject::desc());
    ListeningObject::heard = 0;
    ListeningObject::told = 0;
    m_pDb = newDatabase();
  }
  void TearDown() override
  {
    m_pDb.release();
    deleteKaRxClass(ListeningObject::g_pListenerDesc);
    KaCoreTest::TearDown();
  }
  KaDbObjectId add(KaDbObject* p) { return m_pDb->addKaDbObject(p); }
  // A listening object added to the drawing and closed.
  KaDbObjectId addListener()
  {
    KaSmartPtr<ListeningObject> pListener(static_cast<ListeningObject*>(new ListeningObject), kKaRxObjAttach);
    return add(pListener);
  }
  // Transient reactors outlive the database, whose end still tells them goodbye.
  HoldingReactor m_holder;
  CountingDbReactor m_dbReactor;
  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(ObjectReactors, PersistentReactorsHearChangesButNotOfThemselves)
{
  const KaDbObjectId listener = addListener();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = add(p);
  p.release();
  {
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    q->addPersistentReactor(listener);
    q->addPersistentReactor(id); // itself: never told
    q->addPersistentReactor(m_pDb->getKaDbObjectId(KaDbHandle(0x777), true)); // cannot be opened: skipped
  }
  EXPECT_EQ(ListeningObject::heard, 1);
}

TEST_F(ObjectReactors, AChangeIsToldToTheOwnerButNotToTheObjectItself)
{
  const KaDbObjectId ownerId = addListener();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = add(p);
  p->setOwnerId(ownerId);
  p.release();
  EXPECT_EQ(ListeningObject::told, 1);
  KaSmartPtr<KaTestObject>(id.safeOpenObject(KaDb::kForWrite))->setValue(1);
  EXPECT_EQ(ListeningObject::told, 2);
  id.safeOpenObject(KaDb::kForRead); // no change: nothing told
  EXPECT_EQ(ListeningObject::told, 2);

  KaSmartPtr<ListeningObject> pSelf(static_cast<ListeningObject*>(new ListeningObject), kKaRxObjAttach);
  const KaDbObjectId selfId = add(pSelf);
  pSelf->setOwnerId(selfId);
  pSelf->setValue(2);
  pSelf.release();
  EXPECT_EQ(ListeningObject::told, 2);
}

TEST_F(ObjectReactors, SuppressedDatabaseNotificationsStillReachTheObjectsReactors)
{
  CountingDbReactor& dbReactor = m_dbReactor;
  HoldingReactor& objectReactor = m_holder;
  m_pDb->addReactor(&dbReactor);
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = add(p);
  p.release();
  KaDbDatabaseImpl::getImpl(m_pDb)->setNotificationsSuppressed(true);
  dbReactor.modified = 0; // the close of the new object was heard before
  {
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    q->addReactor(&objectReactor);
    q->setValue(4);
  }
  EXPECT_EQ(dbReactor.modified, 0);
  ASSERT_FALSE(objectReactor.held.isNull());
  objectReactor.held.release();
  m_pDb->removeReactor(&dbReactor);
}

TEST_F(ObjectReactors, AReactorHoldingTheObjectKeepsItOpen)
{
  HoldingReactor& reactor = m_holder;
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = add(p);
  p.release();
  {
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    q->addReactor(&reactor);
    q->setValue(5);
    EXPECT_TRUE(q->isReallyClosing()); // the stub's reference and this opener's
  }
  // The closing opener only dropped its reference: the reactor's keeps the opening alive.
  EXPECT_TRUE(reactor.held->isReadEnabled());
  EXPECT_FALSE(reactor.held->isWriteEnabled()); // the write part of the opening did end
  EXPECT_EQ(reactor.held->numRefs(), 2);
  EXPECT_TRUE(reactor.held->isReallyClosing());
  reactor.held.release();
  KaDbObjectPtr r = id.openObject(KaDb::kForRead);
  EXPECT_FALSE(r->isWriteEnabled());
}

TEST_F(ObjectReactors, SetOwnerKeepsTheGraphicsMarkAndDuplicateReactorsChangeNothing)
{
  KaSmartPtr<KaTestObject> owner = newObject();
  const KaDbObjectId ownerId = add(owner);
  KaSmartPtr<KaTestObject> p = newObject();
  add(p);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(p);
  pImpl->setFlag(kObjModifiedGraphics, false);
  p->setOwnerId(ownerId);
  EXPECT_FALSE(p->isModifiedGraphics());
  EXPECT_EQ(p->ownerId(), ownerId);

  p->addPersistentReactor(ownerId);
  pImpl->setModified(false);
  p->addPersistentReactor(ownerId); // attached already: no write check, no mark
  EXPECT_FALSE(pImpl->isFlagSet(kObjModifiedItself));
  EXPECT_EQ(p->getPersistentReactors().size(), 1u);
}

namespace
{
// Takes a later reactor off and puts a new one on while it is told of a change.
class ReorderingDbReactor : public CountingDbReactor
{
public:
  void objectModified(const KaDbDatabase* pDb, const KaDbObject* pObject) override
  {
    CountingDbReactor::objectModified(pDb, pObject);
    if (pRemove)
      pDb->removeReactor(std::exchange(pRemove, nullptr));
    if (pAdd)
      pDb->addReactor(std::exchange(pAdd, nullptr));
  }
  KaDbDatabaseReactor* pRemove = nullptr;
  KaDbDatabaseReactor* pAdd = nullptr;
};
} // namespace

TEST_F(ObjectReactors, ADatabaseNotificationGoesToTheReactorsOfItsStartThatAreStillThere)
{
  // Few reactors and more than a notification keeps at hand.
  for (const int others : {1, 11})
  {
    SCOPED_TRACE(others);
    KaSmartPtr<KaTestObject> p = newObject();
    const KaDbObjectId id = add(p);
    p.release();
    ReorderingDbReactor first;
    std::vector<CountingDbReactor> rest(static_cast<std::size_t>(others));
    CountingDbReactor added;
    m_pDb->addReactor(&first);
    for (CountingDbReactor& r : rest)
      m_pDb->addReactor(&r);
    first.pRemove = &rest.back();
    first.pAdd = &added;
    {
      KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
      q->setValue(7);
    }
    EXPECT_EQ(first.modified, 1);
    for (std::size_t i = 0; i + 1 < rest.size(); ++i)
      EXPECT_EQ(rest[i].modified, 1) << i;
    EXPECT_EQ(rest.back().modified, 0); // taken off before its turn
    EXPECT_EQ(added.modified, 0);       // not there when the notification began
    m_pDb->removeReactor(&first);
    m_pDb->removeReactor(&added);
    for (CountingDbReactor& r : rest)
      m_pDb->removeReactor(&r);
  }
}
