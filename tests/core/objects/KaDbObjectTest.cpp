/*
 * Drives database objects through opening, change, erase, undo and close, and compares flags,
 * reference counts, error codes and notification order with exact expected values. Reactors write
 * short words into a journal shared by object and database, so one comparison fixes the order
 * between both kinds of listener. Most steps follow one path: an object is added, released so that
 * only the database's stub holds it, then reopened through its id. The last release is what closes
 * an object and sends the pending notifications, so the place of a release or a closing brace
 * matters. Undo has to be switched on first, since erase and replay behave differently without it.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbObjectUndoRecords.h"
#include "KaDbObjectReactor.h"
#include "KaDbStub.h"
#include "KaDbUndoFilerImpl.h"
#include "KaError_WithId.h"
#include "KaGsModel.h"
#include "KaResultOf.h"

#include <functional>
#include <string>
#include <vector>


namespace
{
using Journal = std::vector<std::string>;

// Holds the journal by reference, so the journal has to be declared before the reactor and outlive
// it.
class RecordingReactor : public KaDbObjectReactor
{
public:
  explicit RecordingReactor(Journal& j) : m_journal(j) {}
  // Counting is left empty because the reactors are local variables of a test; a release must not
  // delete them.
  void addRef() override {}
  void release() override {}
  void erased(const KaDbObject*, bool erasing) override { m_journal.push_back(erasing ? "erased" : "unerased"); }
  void goodbye(const KaDbObject*) override { m_journal.push_back("goodbye"); }
  void openedForModify(const KaDbObject*) override { m_journal.push_back("openedForModify"); }
  void modified(const KaDbObject*) override { m_journal.push_back("modified"); }
  void modifyUndone(const KaDbObject*) override { m_journal.push_back("modifyUndone"); }
  void unappended(const KaDbObject*) override { m_journal.push_back("unappended"); }
  void reappended(const KaDbObject*) override { m_journal.push_back("reappended"); }
  void objectClosed(const KaDbObjectId&) override { m_journal.push_back("objectClosed"); }
  Journal& m_journal;
};

// The "db:" prefix keeps these entries apart from those of an object's reactor when both write to
// one journal.
class RecordingDbReactor : public KaDbDatabaseReactor
{
public:
  explicit RecordingDbReactor(Journal& j) : m_journal(j) {}
  void addRef() override {}
  void release() override {}
  void objectAppended(const KaDbDatabase*, const KaDbObject*) override { m_journal.push_back("db:appended"); }
  void objectOpenedForModify(const KaDbDatabase*, const KaDbObject*) override
  {
    m_journal.push_back("db:openedForModify");
  }
  void objectModified(const KaDbDatabase*, const KaDbObject*) override { m_journal.push_back("db:modified"); }
  // The flag is dropped, so an undone erase is written as "db:erased" too; only the object's
  // reactor tells "erased" from "unerased".
  void objectErased(const KaDbDatabase*, const KaDbObject*, bool) override { m_journal.push_back("db:erased"); }
  void goodbye(const KaDbDatabase*) override { m_journal.push_back("db:goodbye"); }
  Journal& m_journal;
};

// Fails in the middle of a database's farewell, to see whether the reactors after it are still
// told.
class ThrowingDbReactor : public KaDbDatabaseReactor
{
public:
  void addRef() override {}
  void release() override {}
  void goodbye(const KaDbDatabase*) override { throw KaError(eInvalidInput); }
};

// A new database records no undo until a new drawing's contents are in place; tests switch it on.
KaDbUndoFilerImpl* startUndo(KaDbDatabase* pDb)
{
  // Recording is enabled before the record is started. The filer returned is reached through the
  // database and not owned by the caller, so it is used only while the database lives.
  pDb->disableUndoRecording(false);
  pDb->startUndoRecord();
  return static_cast<KaDbUndoFilerImpl*>(KaDbDatabaseImpl::getImpl(pDb)->getDbUndoFiler(false));
}

class ObjectTest : public KaCoreTest
{
};
} // namespace

TEST_F(ObjectTest, NewObjectStateAndResidence)
{
  KaSmartPtr<KaTestObject> p = newObject();
  // The whole flag word is compared, so any change to the state a new object starts with shows up
  // here.
  EXPECT_EQ(KaDbObjectImpl::getImpl(p)->flags(), 0x25208u);
  EXPECT_TRUE(p->isWriteEnabled());
  EXPECT_TRUE(p->isReadEnabled());
  EXPECT_TRUE(p->isNewObject());
  EXPECT_TRUE(p->isModified());
  EXPECT_TRUE(p->objectId().isNull());
  EXPECT_TRUE(p->ownerId().isNull());
  // Even a null owner is refused: what counts is that the object is in no database, not the id
  // passed.
  EXPECT_EQ(kaResultOf([&] { p->setOwnerId(KaDbObjectId()); }), eNotInDatabase);

  // A write check of an object outside any database records and notifies nothing.
  p->setValue(3);
  EXPECT_EQ(p->value(), 3);
}

TEST_F(ObjectTest, UndoRecordingSwitch)
{
  KaSmartPtr<KaTestObject> p = newObject();
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(p);
  // Switching on what is already on must not take the count below zero. From there the calls run
  // 0, 1, 2, 1, and recording is possible again only when the last one brings it back to 0.
  p->disableUndoRecording(false);
  EXPECT_EQ(pImpl->undoDisabledCount(), 0);
  p->disableUndoRecording(true);
  p->disableUndoRecording(true);
  p->disableUndoRecording(false);
  EXPECT_EQ(pImpl->undoDisabledCount(), 1);
  EXPECT_TRUE(pImpl->isUndoRecordingDisabled());
  p->disableUndoRecording(false);
  EXPECT_FALSE(pImpl->isUndoRecordingDisabled());
  // The count is back at 0 here, so it is the flux state alone that turns recording off.
  p->setKaDbObjectIdsInFlux();
  EXPECT_TRUE(pImpl->isUndoRecordingDisabled());
}

TEST_F(ObjectTest, OpeningResults)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbObjectPtr pObj;
  EXPECT_EQ(KaDbObjectId().openObject(pObj), eNullObjectId);

  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  ASSERT_FALSE(id.isNull());
  startUndo(pDb); // so that erasing keeps the object attached
  EXPECT_EQ(p->erase(), eOk);
  p.release();
  // Without the third argument an erased object is refused and the pointer stays null; with it the
  // same id opens.
  EXPECT_EQ(id.openObject(pObj, KaDb::kForRead), eWasErased);
  EXPECT_TRUE(pObj.isNull());
  EXPECT_EQ(id.openObject(pObj, KaDb::kForRead, true), eOk);
  EXPECT_FALSE(pObj.isNull());
  pObj.release();

  // A handle never filled reads as erased and its open says so.
  const KaDbObjectId empty = pDb->getKaDbObjectId(KaDbHandle(0x999), true);
  // Passing true makes an id for a handle that has no object. Asking for erased objects does not
  // help to open it, and the error differs from the eWasErased of an object that is still
  // attached.
  EXPECT_TRUE(empty.isErased());
  EXPECT_FALSE(empty.isValid());
  EXPECT_EQ(empty.openObject(pObj, KaDb::kForRead, true), eWasPermanentlyErased);
  EXPECT_TRUE(static_cast<KaDbStub*>(empty)->isSet(kStubPermanentlyErased));
  EXPECT_EQ(kaResultOf([&] { empty.safeOpenObject(KaDb::kForRead, true); }), eWasPermanentlyErased);
}

TEST_F(ObjectTest, EveryOpenHoldsOneReferenceAndOnlyTheLastCloseCloses)
{
  Journal journal;
  RecordingReactor reactor(journal);
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  p.release();
  // Taken through the stub without opening the object, so that the closed state and its count can
  // be read. The stub's reference keeps the pointer good for the rest of the test.
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(static_cast<KaDbObject*>(static_cast<KaDbStub*>(id)->getObject().get()));
  EXPECT_EQ(pImpl->getOpenMode(), KaDb::kNotOpen);
  EXPECT_EQ(static_cast<int>(pImpl->m_nRefCounter), 1); // the stub's

  KaDbObjectPtr pRead = id.openObject(KaDb::kForRead);
  ASSERT_FALSE(pRead.isNull());
  pRead->addReactor(&reactor);
  EXPECT_EQ(pRead->numRefs(), 2);
  KaDbObjectPtr pWrite = id.openObject(KaDb::kForWrite);
  KaDbObjectPtr pCopy = pWrite;
  // The stub, pRead, pWrite and pCopy each hold one reference: 1 + 3 = 4.
  EXPECT_EQ(pRead->numRefs(), 4);
  static_cast<KaTestObject*>(pWrite.get())->setValue(7);
  // Drops what the opening and the change announced, so that later entries can only come from the
  // releases.
  journal.clear();
  // References that are not the last only count down: the object stays open and nothing is announced.
  pCopy.release();
  pWrite.release();
  EXPECT_EQ(pRead->numRefs(), 2);
  // The open mode belongs to the object and not to the pointer: pRead asked for reading only, yet
  // it sees write access until the last reference goes.
  EXPECT_TRUE(pRead->isWriteEnabled());
  EXPECT_TRUE(journal.empty());
  pRead.release();
  EXPECT_EQ(static_cast<int>(pImpl->m_nRefCounter), 1);
  EXPECT_EQ(pImpl->getOpenMode(), KaDb::kNotOpen);
  EXPECT_EQ(journal, (Journal{"modified", "objectClosed"}));

  // A refused open leaves the count as it was.
  KaDbObjectPtr pObj;
  EXPECT_EQ(pDb->getKaDbObjectId(KaDbHandle(0x999), true).openObject(pObj, KaDb::kForRead, true), eWasPermanentlyErased);
  EXPECT_EQ(static_cast<int>(pImpl->m_nRefCounter), 1);
  KaDbObjectPtr pAgain = id.openObject(KaDb::kForRead);
  // A transient reactor stays attached over a close, so it is taken off by a new opening; one for
  // reading is enough.
  pAgain->removeReactor(&reactor);
}

TEST_F(ObjectTest, ReadsOfAClosedObjectAreRefusedWithItsId)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  p.release();
  // The stub's reference keeps the closed object alive.
  const KaDbObject* pClosed = static_cast<KaDbObject*>(static_cast<KaDbStub*>(id)->getObject().get());
  // Calls whose results are ignored: each has to throw before it could return anything.
  const std::function<void()> reads[] = {
      [&] { pClosed->assertReadEnabled(); }, [&] { pClosed->objectId(); }, [&] { pClosed->database(); },
      [&] { pClosed->isDBRO(); },            [&] { pClosed->ownerId(); },
  };
  for (const auto& read : reads)
  {
    try
    {
      read();
      // Reached only when the read did not throw. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "read of a closed object allowed";
    }
    catch (const KaError_WithId& e)
    {
      EXPECT_EQ(e.code(), eNotOpenForRead);
      // The error has to carry the id, because objectId() is itself among the refused reads and
      // could not supply it.
      EXPECT_EQ(e.objectId(), id);
    }
  }
  KaDbObjectPtr pRead = id.openObject(KaDb::kForRead);
  EXPECT_EQ(pRead->objectId(), id);
  EXPECT_EQ(pRead->database(), pDb.get());
  EXPECT_TRUE(pRead->isDBRO());
}

TEST_F(ObjectTest, CloseOfANewObjectNotifiesInOrder)
{
  Journal journal;
  RecordingReactor reactor(journal);
  RecordingDbReactor dbReactor(journal);
  KaDbDatabasePtr pDb = newDatabase();
  pDb->addReactor(&dbReactor);
  KaSmartPtr<KaTestObject> p = newObject();
  pDb->addKaDbObject(p);
  p->addReactor(&reactor);
  // Cleared after the object was added and its reactor attached, so all six entries below come
  // from the one release.
  journal.clear();
  p.release();
  // The change is announced at the close of a new object, before the database hears of the new
  // object and then of the modification. At each step the object's own reactor comes before the
  // database's.
  EXPECT_EQ(journal, (Journal{"openedForModify", "db:openedForModify", "db:appended", "modified", "db:modified",
                              "objectClosed"}));
  pDb->removeReactor(&dbReactor);
}

TEST_F(ObjectTest, EraseWithoutUndoDropsTheObjectFromItsId)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  p.release();
  KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
  EXPECT_EQ(q->erase(), eOk);
  // With no undo record to bring the object back, its id is given up for good and the object is
  // detached from it.
  EXPECT_TRUE(static_cast<KaDbStub*>(id)->isSet(kStubPermanentlyErased));
  EXPECT_TRUE(q->objectId().isNull());
  // The caller's reference outlives the detachment: the object stays open for writing and counts
  // as new again.
  EXPECT_TRUE(q->isWriteEnabled());
  EXPECT_TRUE(q->isNewObject());
  // A second erase finds no id to erase from. With undo on, the object keeps its id and the
  // repeated call returns eOk.
  EXPECT_EQ(q->erase(), eNoDatabase);
  q.release();
  // The database is still alive here, so a zero count shows that its stub gave up its reference
  // and q held the last one.
  EXPECT_EQ(KaTestObject::s_alive, 0);
}

TEST_F(ObjectTest, AnObjectIsInItsIdsDatabaseAndWithoutAnIdInTheOneItWasGiven)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbDatabasePtr pOther = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(p);
  EXPECT_EQ(p->database(), nullptr);
  // Gives the object a database without adding it, so it has no id yet.
  pImpl->setDatabase(pDb.get());
  EXPECT_EQ(p->database(), pDb.get());
  EXPECT_EQ(pImpl->side(), nullptr) << "held without a side record";
  // A side record made meanwhile holds it, and so does the word again once that record goes.
  pImpl->setStreamSize(120);
  ASSERT_NE(pImpl->side(), nullptr);
  EXPECT_EQ(p->database(), pDb.get());
  EXPECT_EQ(pImpl->streamSize(), 120u);
  pImpl->setStreamSize(0);
  // The database given earlier already binds the object, although it has no id, and the refused
  // call leaves that binding as it was.
  EXPECT_EQ(kaResultOf([&] { pOther->addKaDbObject(p); }), eWrongDatabase);
  EXPECT_EQ(p->database(), pDb.get());

  const KaDbObjectId id = pDb->addKaDbObject(p);
  EXPECT_EQ(p->objectId(), id);
  EXPECT_EQ(p->database(), pDb.get());
  p.release();
  KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
  // Setting the stream size back to 0 only made the side record idle; p.release() above was the
  // close that removed it.
  EXPECT_EQ(KaDbObjectImpl::getImpl(q)->side(), nullptr) << "the idle side record went at the close";
  // Leaving its id for good, the object stays with its database.
  EXPECT_EQ(q->erase(), eOk);
  EXPECT_TRUE(q->objectId().isNull());
  EXPECT_EQ(q->database(), pDb.get());
  KaDbObjectImpl::getImpl(q)->setDatabase(nullptr);
  EXPECT_EQ(q->database(), nullptr);
}

TEST_F(ObjectTest, EraseCloseAndUndoNotifications)
{
  Journal journal;
  RecordingReactor reactor(journal);
  RecordingDbReactor dbReactor(journal);
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  p.release();
  // Started after the object was added and closed, so the undo below takes back the erase and not
  // the creation.
  KaDbUndoFilerImpl* pUndo = startUndo(pDb);
  pDb->addReactor(&dbReactor);
  {
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    q->addReactor(&reactor);
    EXPECT_EQ(q->erase(), eOk);
    EXPECT_EQ(q->erase(), eOk); // already erased: nothing more
    // Cleared before the scope ends: the "erased" entry below is therefore sent by the close and
    // not by the call to erase().
    journal.clear();
  }
  // The erase marks the object modified, but the database hears of the erase only.
  EXPECT_EQ(journal, (Journal{"erased", "modified", "db:erased", "objectClosed"}));
  EXPECT_TRUE(id.isErased());

  journal.clear();
  ASSERT_NE(pUndo, nullptr);
  pDb->undo();
  EXPECT_FALSE(id.isErased());
  // The replay's write check opens the object for change; its close then tells of the undone erase.
  EXPECT_EQ(journal, (Journal{"openedForModify", "db:openedForModify", "modifyUndone", "unerased", "modified",
                              "db:erased", "objectClosed"}));
  pDb->removeReactor(&dbReactor);
}

TEST_F(ObjectTest, UndoRestoresAWholeObjectAndAPartialChange)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  KaSmartPtr<KaTestObject> reactorObj = newObject();
  const KaDbObjectId reactorId = pDb->addKaDbObject(reactorObj);
  // Set before recording starts, so 1 is the value an undo has to return to.
  p->setValue(1);
  p.release();
  reactorObj.release();

  KaDbUndoFilerImpl* pUndo = startUndo(pDb);
  {
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    q->setValue(2);
    q->setValue(3); // the whole state is recorded once per opening
    q->addPersistentReactor(reactorId);
  }
  pDb->undo();
  KaSmartPtr<KaTestObject> r(id.safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(r->value(), 1);
  EXPECT_FALSE(r->hasPersistentReactor(reactorId));
  // Closed before the redo, whose replay has to write to the object.
  r.release();
  // The replay wrote its inverse: redo brings the change back.
  ASSERT_FALSE(pUndo->redoFiler(false).isNull());
  // The redo filer is replayed with undo() as well: it holds the inverse records, so undoing those
  // gives back the value 3 and the reactor.
  pUndo->redoFiler(false)->undo(0);
  r = KaSmartPtr<KaTestObject>(id.safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(r->value(), 3);
  EXPECT_TRUE(r->hasPersistentReactor(reactorId));
}

// An id translation recorded for undo (id pairs, here moving a reactor from A to B) is replayed by
// the undo, and the inverse it records brings the references back on redo.
TEST_F(ObjectTest, UndoAndRedoOfAnIdTranslation)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  // The temporary pointer goes at the end of the statement, which closes the new object; its id
  // stays usable as a reactor.
  const KaDbObjectId a = pDb->addKaDbObject(newObject());
  const KaDbObjectId b = pDb->addKaDbObject(newObject());
  p->setValue(7);
  p->addPersistentReactor(a);
  p.release();

  KaDbUndoFilerImpl* pUndo = startUndo(pDb);
  {
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    // Names the object the following record belongs to, so it has to be written before the
    // translation.
    pUndo->writeObjectUndo(q, false);
    KaDbObjectUndoRecords::wrObjectXlateUndo(pUndo);
    // Ids are written as pairs, from and to, and a null id ends the list: a, b, null is a single
    // translation from a to b.
    pUndo->wrSoftPointerId(a);
    pUndo->wrSoftPointerId(b);
    pUndo->wrSoftPointerId(KaDbObjectId());
  }
  pDb->undo();
  {
    KaSmartPtr<KaTestObject> r(id.safeOpenObject(KaDb::kForRead));
    // The object was never changed by hand and still had reactor a, so replaying the record moves
    // it forward to b. The value stays 7 because a translation touches ids only.
    EXPECT_FALSE(r->hasPersistentReactor(a));
    EXPECT_TRUE(r->hasPersistentReactor(b));
    EXPECT_EQ(r->value(), 7);
  }
  ASSERT_FALSE(pUndo->redoFiler(false).isNull());
  pUndo->redoFiler(false)->undo(0);
  KaSmartPtr<KaTestObject> r(id.safeOpenObject(KaDb::kForRead));
  EXPECT_TRUE(r->hasPersistentReactor(a));
  EXPECT_FALSE(r->hasPersistentReactor(b));
}

// An annotative change is undone through the class's switch, to the negation of the state recorded;
// an object whose class cannot be annotative refuses the record.
TEST_F(ObjectTest, UndoOfTheAnnotativeState)
{
  // Static so that the lambda below can reach it without a capture. It keeps its contents between
  // runs in one process and is therefore cleared first.
  static std::vector<bool> s_switched;
  s_switched.clear();
  struct Restore
  {
    // Saves the switch in force when the guard is built, so the guard has to come before the
    // switch is replaced. Its destructor puts the old one back even when the test is left by an
    // exception.
    KaDbObjectUndoRecords::AnnotativeSwitch pSaved = KaDbObjectUndoRecords::annotativeSwitch();
    ~Restore() { KaDbObjectUndoRecords::setAnnotativeSwitch(pSaved); }
  } restore;
  KaDbObjectUndoRecords::setAnnotativeSwitch([](KaDbObject*, bool annotative) -> KaResult {
    s_switched.push_back(annotative);
    return eOk;
  });
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  p.release();
  startUndo(pDb);
  {
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    kadbWriteAnnotationUndo(q.get(), true);
  }
  pDb->undo();
  // The state recorded was true, so the undo calls the switch once with false.
  EXPECT_EQ(s_switched, std::vector<bool>{false});

  // With no switch installed, the undo has nothing to call and reports the class as the wrong
  // kind.
  KaDbObjectUndoRecords::setAnnotativeSwitch(nullptr);
  startUndo(pDb);
  {
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    kadbWriteAnnotationUndo(q.get(), false);
  }
  EXPECT_EQ(kaResultOf([&] { pDb->undo(); }), eNotThatKindOfClass);
  // An object in no database records nothing.
  KaSmartPtr<KaTestObject> pLoose = newObject();
  // Nothing is compared after these two calls; it is enough that an object without a database and
  // a null pointer are both accepted quietly.
  kadbWriteAnnotationUndo(pLoose.get(), true);
  kadbWriteAnnotationUndo(nullptr, true);
}

TEST_F(ObjectTest, AddingObjects)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> a = newObject();
  const KaDbObjectId idA = pDb->addKaDbObject(a);
  // Handles of a new database start at 1.
  EXPECT_EQ(static_cast<KaUInt64>(idA.getHandle()), 1u);
  EXPECT_TRUE(pDb->addKaDbObject(a).isNull()); // already resident: nothing changes
  EXPECT_EQ(pDb->approxNumObjects(), 1u);
  // The seed is the next handle to give out, so moving it to 100 makes b receive exactly 100.
  KaDbDatabaseImpl::getImpl(pDb)->m_handseed = KaDbHandle(100);
  KaSmartPtr<KaTestObject> b = newObject();
  EXPECT_EQ(static_cast<KaUInt64>(pDb->addKaDbObject(b, idA).getHandle()), 100u);
  EXPECT_EQ(b->ownerId(), idA);

  KaDbDatabasePtr pOther = newDatabase();
  EXPECT_EQ(kaResultOf([&] { pOther->addKaDbObject(b); }), eWrongDatabase);
  // Without the create argument an unknown handle gives a null id; with it, a null handle is an
  // error, since no id can be made for it.
  EXPECT_TRUE(pDb->getKaDbObjectId(KaDbHandle(0x500)).isNull());
  EXPECT_EQ(kaResultOf([&] { pDb->getKaDbObjectId(KaDbHandle(), true); }), eInvalidInput);
  // The class of the object entered the drawing's class list as number 500.
  EXPECT_EQ(KaDbDatabaseImpl::getImpl(pDb)->classCount(), 1);
}

TEST_F(ObjectTest, ReleasingTheDatabaseEndsEveryObjectOnceAndTellsEveryReactor)
{
  Journal journal;
  RecordingDbReactor first(journal);
  ThrowingDbReactor thrower;
  RecordingDbReactor last(journal);
  {
    // The database lives in an inner block, so the reactors outside still exist when its end
    // notifies them.
    KaDbDatabasePtr pDb = newDatabase();
    pDb->addReactor(&first);
    pDb->addReactor(&thrower);
    pDb->addReactor(&last);
    for (int i = 0; i < 10; ++i)
    {
      KaSmartPtr<KaTestObject> p = newObject();
      pDb->addKaDbObject(p);
    }
    // The smart pointer of each pass is gone, so the ten objects are kept alive by the database
    // alone.
    EXPECT_EQ(KaTestObject::s_alive, 10);
    journal.clear();
  }
  EXPECT_EQ(KaTestObject::s_alive, 0);
  // One goodbye comes from first and one from last: the exception thrown between them neither
  // stops the round nor leaves the release.
  EXPECT_EQ(journal, (Journal{"db:goodbye", "db:goodbye"}));
}

TEST_F(ObjectTest, OwnershipCycleFromACorruptFileEnds)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> a = newObject();
  KaSmartPtr<KaTestObject> b = newObject();
  const KaDbObjectId idA = pDb->addKaDbObject(a);
  const KaDbObjectId idB = pDb->addKaDbObject(b, idA);
  // Closes the loop: b was added with a as owner, and now a is owned by b. A walk up the owners
  // from a never meets a null owner, so the query below must end in some other way. Neither object
  // is erased, hence false.
  a->setOwnerId(idB);
  a.release();
  b.release();
  EXPECT_FALSE(idA.isEffectivelyErased());
}

TEST_F(ObjectTest, RarelySetPartsLiveInASideRecordMadeOnDemand)
{
  // The record is repeated for every object of a drawing; what few objects have is kept apart.
  EXPECT_LE(sizeof(KaDbObjectImpl), 56u);
  // Only the address of this node is compared, so it needs no model.
  struct NoCache : KaGsCache
  {
    KaGsModel* model() const override { return nullptr; }
  } node;
  Journal journal;
  RecordingReactor reactor(journal);
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> pNew = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(pNew);
  const KaDbObjectId other = pDb->addKaDbObject(newObject());
  pNew.release();
  // Opens and closes the object within the call. The pointer stays good afterwards because the
  // stub holds the object, and the close on the way out also drops a side record that has become
  // idle.
  auto implOf = [&] { return KaDbObjectImpl::getImpl(KaDbObjectPtr(id.openObject(KaDb::kForRead)).get()); };
  KaDbObjectImpl* pImpl = implOf();
  EXPECT_EQ(pImpl->side(), nullptr);
  EXPECT_EQ(pImpl->transSavedIn(), -1) << "a closed object's depths";
  EXPECT_EQ(pImpl->transModifiedIn(), -1);

  // Each part makes the side record while set and lets it go at the close after it is cleared.
  auto forWrite = [&] { return KaDbObjectPtr(id.openObject(KaDb::kForWrite)); };
  auto forRead = [&] { return KaDbObjectPtr(id.openObject(KaDb::kForRead)); };
  struct Case
  {
    const char* name;
    std::function<void()> set;
    std::function<void()> check;
    std::function<void()> clear;
  };
  // The cases share one object and run in order, so each clear has to undo its set completely or
  // the next case starts with a record already there.
  const std::vector<Case> cases = {
      {"nested transactions",
       [&] {
         pDb->startTransaction();
         static_cast<KaTestObject*>(forWrite().get())->setValue(2);
         EXPECT_EQ(implOf()->side(), nullptr) << "depth 1 is kept in the flag word";
         EXPECT_EQ(implOf()->transModifiedIn(), 1);
         // A second, nested transaction gives depth 2, which the flag word does not hold, so the
         // change below needs the side record.
         pDb->startTransaction();
         static_cast<KaTestObject*>(forWrite().get())->setValue(3);
       },
       [&] { EXPECT_EQ(implOf()->transModifiedIn(), 2); },
       [&] {
         // One end for each of the two starts; afterwards both depths read -1 again.
         pDb->endTransaction();
         pDb->endTransaction();
       }},
      {"transient reactor", [&] { forRead()->addReactor(&reactor); },
       [&] { EXPECT_EQ(forRead()->getTransientReactors().length(), 1u); },
       [&] { forRead()->removeReactor(&reactor); }},
      {"persistent reactor", [&] { forWrite()->addPersistentReactor(other); },
       [&] { EXPECT_TRUE(forRead()->hasPersistentReactor(other)); },
       [&] { forWrite()->removePersistentReactor(other); }},
      {"graphics node", [&] { forRead()->setGsNode(&node); }, [&] { EXPECT_EQ(forRead()->gsNode(), &node); },
       [&] { forRead()->setGsNode(nullptr); }},
      {"record size in its file", [&] { implOf()->setStreamSize(120); },
       [&] { EXPECT_EQ(implOf()->streamSize(), 120u); }, [&] { implOf()->setStreamSize(0); }},
      {"a derived record's rarely set parts", [&] { implOf()->setSideExtension(new KaDbObjectImpl::Side::Extension); },
       [&] { EXPECT_NE(implOf()->sideExtension(), nullptr); }, [&] { implOf()->setSideExtension(nullptr); }},
  };
  for (const Case& c : cases)
  {
    c.set();
    // implOf() has itself just closed the object, so this also shows that a record in use survives
    // a close.
    EXPECT_NE(implOf()->side(), nullptr) << c.name;
    c.check();
    c.clear();
    EXPECT_EQ(implOf()->side(), nullptr) << c.name;
    EXPECT_EQ(implOf()->transSavedIn(), -1) << c.name;
    EXPECT_EQ(implOf()->transModifiedIn(), -1) << c.name;
  }
  // Undo switched off lasts for one opening.
  {
    // Held in a variable, because the switch and the checks of it must fall within the same
    // opening.
    KaDbObjectPtr pWrite = forWrite();
    pWrite->disableUndoRecording(true);
    EXPECT_EQ(KaDbObjectImpl::getImpl(pWrite.get())->undoDisabledCount(), 1);
    EXPECT_TRUE(KaDbObjectImpl::getImpl(pWrite.get())->isUndoRecordingDisabled());
  }
  // The switch was not turned back by hand; the close reset the count and let the record go.
  EXPECT_EQ(implOf()->side(), nullptr) << "undo switch";
  EXPECT_FALSE(implOf()->isUndoRecordingDisabled());
  KaDbObjectPtr pRead = forRead();
  // With no side record the getters answer with empty lists and a null node.
  EXPECT_TRUE(pRead->getPersistentReactors().isEmpty());
  EXPECT_TRUE(pRead->getTransientReactors().isEmpty());
  EXPECT_EQ(pRead->gsNode(), nullptr);
}
