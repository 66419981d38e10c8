/*
 * Drives a database through nested transactions and checks object values, residency, undo depth
 * and the notices sent on the way. The fixture makes two objects of value 1. Tests change them
 * through short write-opens inside transaction levels, then end or abort those levels and read the
 * values back. Stub reactors and a stub graphics model write down what they are told, so order and
 * repetition can be compared exactly. Undo recording has to be switched on before the first
 * transaction for an abort to bring values back, which is why most value tests call enableUndo
 * first.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbObjectImpl.h"
#include "KaDbTransactionReactor.h"
#include "KaDbUndoFilerImpl.h"
#include "KaGsModel.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

// Appends one word per callback to a journal owned by the test, prefixed with the tag so that
// several reactors can share one journal and still be told apart. The journal is held by reference
// and must outlive the reactor.
class TransJournal : public KaStaticRxObject<KaDbTransactionReactor>
{
public:
  explicit TransJournal(Journal& j, const std::string& tag = "") : m_journal(j), m_tag(tag) {}
  void transactionAboutToStart(KaDbDatabase*) override { note("aboutToStart"); }
  void transactionStarted(KaDbDatabase*) override { note("started"); }
  void transactionAboutToEnd(KaDbDatabase*) override { note("aboutToEnd"); }
  void transactionEnded(KaDbDatabase*) override { note("ended"); }
  void transactionAboutToAbort(KaDbDatabase*) override { note("aboutToAbort"); }
  void transactionAborted(KaDbDatabase*) override { note("aborted"); }
  void endCalledOnOutermostTransaction(KaDbDatabase*) override { note("outermost"); }
  void objectIdSwapped(const KaDbObject* pA, const KaDbObject* pB, KaDbDatabase*) override
  {
    note("swapped");
    m_swapped = {pA, pB};
  }
  // The two pointers of the latest swap, kept for address comparison only; they hold no reference.
  std::pair<const KaDbObject*, const KaDbObject*> m_swapped;

private:
  void note(const char* what) { m_journal.push_back(m_tag + what); }
  Journal& m_journal;
  std::string m_tag;
};

// Leaves the database as soon as a transaction is about to start.
class LeavingReactor : public TransJournal
{
public:
  LeavingReactor(Journal& j, KaDbDatabase* pDb) : TransJournal(j, "leaving:"), m_pDb(pDb) {}
  void transactionAboutToStart(KaDbDatabase* pDb) override
  {
    // The notice is noted before the removal, so the journal proves that this reactor was still
    // called for the event during which it leaves the list.
    TransJournal::transactionAboutToStart(pDb);
    m_pDb->removeTransactionReactor(this);
  }

private:
  KaDbDatabase* m_pDb;
};

// Counts modification notices, so a test can tell a flush that announced a change from one that
// had nothing left to announce.
class ModifiedCounter : public KaStaticRxObject<KaDbDatabaseReactor>
{
public:
  void objectModified(const KaDbDatabase*, const KaDbObject*) override { ++modified; }
  int modified = 0;
};

// Keeps the objects the graphics model is told about, with their parents.
class FlushModel : public KaGsModel
{
public:
  void onModified(const KaGiDrawable* pModified, std::intptr_t parentId) override { told.emplace_back(pModified, parentId); }
  void onModifiedGraphics(const KaGiDrawable*, std::intptr_t) override {}
  void highlight(const KaGiPathNode&, bool, const KaGsView*) override {}
  std::vector<std::pair<const KaGiDrawable*, std::intptr_t>> told;
};

// A cache node whose model may be missing: m_pModel starts null, and the graphics flush test uses
// that state before it attaches a model.
class FlushCache : public KaGsCache
{
public:
  KaGsModel* model() const override { return m_pModel; }
  KaGsModel* m_pModel = nullptr;
};

// Both objects are added while undo recording is still off, so their creation is no part of what
// an abort takes back. Tests that need recording turn it on themselves.
class TransactionTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    m_a = addObject(1);
    m_b = addObject(1);
  }
  void TearDown() override
  {
    // The database is let go before the base fixture is taken down, as it was made after the base
    // was set up.
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbObjectId addObject(int value)
  {
    KaSmartPtr<KaTestObject> p = newObject();
    p->setValue(value);
    return m_pDb->addKaDbObject(p);
  }
  // Passing false switches recording on. The step is opened right after it, so the records of the
  // following transaction have a top-level step to belong to.
  void enableUndo()
  {
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
  }
  // The write-open pointer lives only for this call. A later set at another transaction level
  // therefore opens the object anew instead of going on with an earlier open.
  static void set(const KaDbObjectId& id, int value)
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
    p->setValue(value);
  }
  static int get(const KaDbObjectId& id)
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForRead));
    return p->value();
  }
  static bool resident(const KaDbObjectId& id)
  {
    KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
    return KaDbObjectImpl::getImpl(p.get())->isFlagSet(kObjTransactionResident);
  }
  // Length of the queue the graphics flush works through. The tests use it as the number of
  // resident objects: 1 after one changed object, 0 once the outermost level is over.
  size_t residentCount() const { return KaDbDatabaseImpl::getImpl(m_pDb)->graphicsFlushQueue().size(); }

  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_a;
  KaDbObjectId m_b;
};
} // namespace

TEST_F(TransactionTest, AbortRestoresAndReleases)
{
  enableUndo();
  Journal journal;
  TransJournal reactor(journal);
  m_pDb->addTransactionReactor(&reactor);
  m_pDb->startTransaction();
  EXPECT_EQ(m_pDb->numActiveTransactions(), 1);
  set(m_a, 2);
  EXPECT_TRUE(resident(m_a));
  EXPECT_EQ(residentCount(), 1u);
  // Drops the start notices, so the comparison below sees the abort notices alone.
  journal.clear();
  // The result is the number of levels still open: 1 before the call, 0 after it.
  EXPECT_EQ(m_pDb->abortTransaction(), 0);
  EXPECT_EQ(journal, (Journal{"aboutToAbort", "aborted"}));
  EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
  EXPECT_EQ(residentCount(), 0u);
  EXPECT_EQ(get(m_a), 1);
  EXPECT_FALSE(resident(m_a));
  // Released: the object can be changed outside the transaction again.
  set(m_a, 5);
  EXPECT_EQ(get(m_a), 5);
  m_pDb->removeTransactionReactor(&reactor);
}

// Traces two levels. The outer sets m_a from 1 to 5, the inner sets it to 2 and m_b to 7. Aborting
// the inner gives 5 and 1 back, and ending the outer keeps the 5.
TEST_F(TransactionTest, InnerAbortThenOuterEnd)
{
  enableUndo();
  m_pDb->startTransaction();
  set(m_a, 5);
  m_pDb->startTransaction();
  set(m_a, 2);
  set(m_b, 7);
  m_pDb->abortTransaction();
  EXPECT_EQ(m_pDb->numActiveTransactions(), 1);
  EXPECT_EQ(get(m_a), 5);
  EXPECT_EQ(get(m_b), 1);
  // The outer level changed m_a too, so the inner abort must not release it; it stays resident
  // until the outermost level ends.
  EXPECT_TRUE(resident(m_a));
  EXPECT_EQ(m_pDb->endTransaction(), 0);
  EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
  EXPECT_EQ(residentCount(), 0u);
  EXPECT_FALSE(resident(m_a));
  EXPECT_EQ(get(m_a), 5);
}

TEST_F(TransactionTest, AbortAfterAnEarlierInnerLevelEnded)
{
  // An object changed again at a deeper level is not at the front of the resident list; ending that
  // level must still bring its levels down, or the next level at that depth records nothing for it.
  enableUndo();
  m_pDb->startTransaction();
  set(m_a, 2);
  set(m_b, 2);
  m_pDb->startTransaction();
  set(m_a, 3);
  m_pDb->endTransaction();
  m_pDb->startTransaction();
  set(m_a, 4);
  // m_a went 1, 2 at the outer level, 3 at an inner level that was ended, then 4 at a second inner
  // level of the same depth. This abort must find a record of the 3 made by that second level. The
  // outer abort then goes back past the ended level to 1.
  m_pDb->abortTransaction();
  EXPECT_EQ(get(m_a), 3);
  m_pDb->abortTransaction();
  EXPECT_EQ(get(m_a), 1);
  EXPECT_EQ(get(m_b), 1);
}

TEST_F(TransactionTest, EmptyTransactionNotificationsAndStepStart)
{
  enableUndo();
  Journal journal;
  TransJournal reactor(journal);
  m_pDb->addTransactionReactor(&reactor);
  m_pDb->startTransaction();
  m_pDb->endTransaction();
  // The outermost notice comes between the two end notices. No object was changed, so the sequence
  // does not depend on there being work to do.
  EXPECT_EQ(journal, (Journal{"aboutToStart", "started", "aboutToEnd", "outermost", "ended"}));
  auto* pFiler = static_cast<KaDbUndoFilerImpl*>(KaDbDatabaseImpl::getImpl(m_pDb)->getDbUndoFiler(false));
  // Stops the test before the filer is used through a null pointer.
  ASSERT_NE(pFiler, nullptr);
  // Starting the transaction alone has written a step start of depth 1, with no object record
  // behind it.
  EXPECT_EQ(pFiler->depthReached(), 1u);
  m_pDb->removeTransactionReactor(&reactor);
}

// Only while a transaction is open do its reactors hear of an id swap.
TEST_F(TransactionTest, IdSwapIsToldInsideATransaction)
{
  set(m_b, 2);
  Journal journal;
  TransJournal reactor(journal);
  m_pDb->addTransactionReactor(&reactor);
  {
    KaDbObjectPtr pA = m_a.safeOpenObject(KaDb::kForWrite);
    pA->swapIdWith(m_b);
  }
  // Outside a transaction the swap happens without a notice: m_a held 1 and m_b 2, and m_a now
  // opens the object holding 2.
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(get(m_a), 2);
  m_pDb->startTransaction();
  journal.clear();
  const KaDbObject* pFirst = nullptr;
  {
    KaDbObjectPtr pA = m_a.safeOpenObject(KaDb::kForWrite);
    // The address is kept past the scope to be compared with the first object of the notice, which
    // is the one swapIdWith was called on.
    pFirst = pA.get();
    pA->swapIdWith(m_b);
  }
  EXPECT_EQ(journal, (Journal{"swapped"}));
  EXPECT_EQ(reactor.m_swapped.first, pFirst);
  EXPECT_NE(reactor.m_swapped.second, nullptr);
  m_pDb->endTransaction();
  m_pDb->removeTransactionReactor(&reactor);
}

// With no level open both calls return 0, send no notice and leave the count at 0 instead of
// taking it below.
TEST_F(TransactionTest, NoTransactionEndAndAbortDoNothing)
{
  Journal journal;
  TransJournal reactor(journal);
  m_pDb->addTransactionReactor(&reactor);
  EXPECT_EQ(m_pDb->endTransaction(), 0);
  EXPECT_EQ(m_pDb->abortTransaction(), 0);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
  m_pDb->removeTransactionReactor(&reactor);
}

TEST_F(TransactionTest, ReactorListChangesDuringNotification)
{
  Journal journal;
  TransJournal twice(journal, "twice:");
  LeavingReactor leaving(journal, m_pDb);
  // The leaving reactor is registered first, so its removal happens while the two entries behind
  // it are still to be called. Both must still get the same notice, neither skipped.
  m_pDb->addTransactionReactor(&leaving);
  m_pDb->addTransactionReactor(&twice);
  m_pDb->addTransactionReactor(&twice);
  m_pDb->startTransaction();
  EXPECT_EQ(journal, (Journal{"leaving:aboutToStart", "twice:aboutToStart", "twice:aboutToStart", "twice:started",
                              "twice:started"}));
  // Removal takes one entry only.
  m_pDb->removeTransactionReactor(&twice);
  journal.clear();
  m_pDb->endTransaction();
  EXPECT_EQ(journal, (Journal{"twice:aboutToEnd", "twice:outermost", "twice:ended"}));
  // Takes the second of the two entries; the reactor is a local and must not stay registered after
  // it is gone.
  m_pDb->removeTransactionReactor(&twice);
}

// Runs without enableUndo, so the abort has no record to replay. It must nevertheless clear the
// residency, or the object would stay bound to a level that is over.
TEST_F(TransactionTest, TransactionWithoutUndoKeepsChangesAndReleases)
{
  m_pDb->startTransaction();
  set(m_a, 2);
  EXPECT_TRUE(resident(m_a));
  m_pDb->abortTransaction();
  // Nothing was recorded, so nothing can be undone.
  EXPECT_EQ(get(m_a), 2);
  EXPECT_FALSE(resident(m_a));
  EXPECT_EQ(residentCount(), 0u);
}

TEST_F(TransactionTest, FlushAllTransactedChanges)
{
  ModifiedCounter counter;
  m_pDb->addReactor(&counter);
  EXPECT_FALSE(m_pDb->flushAllTransactedChanges());
  m_pDb->startTransaction();
  EXPECT_FALSE(m_pDb->flushAllTransactedChanges()); // nothing resident
  set(m_a, 2);
  // Taken after the change, so that the difference counts just the notices sent by the flush
  // itself.
  const int before = counter.modified;
  EXPECT_TRUE(m_pDb->flushAllTransactedChanges());
  EXPECT_EQ(counter.modified, before + 1);
  // The flush has used up the pending change, so a second one straight after it finds nothing and
  // returns false.
  EXPECT_FALSE(m_pDb->flushAllTransactedChanges());
  // A change after the flush is announced by the next one.
  set(m_a, 3);
  EXPECT_TRUE(m_pDb->flushAllTransactedChanges());
  m_pDb->endTransaction();
  EXPECT_EQ(KaDbDatabaseImpl::getImpl(m_pDb)->changesFlusher(), nullptr);
  EXPECT_EQ(get(m_a), 3);
  m_pDb->removeReactor(&counter);
}

// The switch is turned off inside the outer level. Ending the inner level must leave it off;
// ending the outer one turns it on again.
TEST_F(TransactionTest, GraphicsFlushSwitchIsRestoredByOutermostEnd)
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb);
  m_pDb->startTransaction();
  m_pDb->enableGraphicsFlush(false);
  m_pDb->flushGraphics(); // without a cache node: nothing
  m_pDb->startTransaction();
  m_pDb->endTransaction();
  EXPECT_FALSE(pImpl->isGraphicsFlushEnabled());
  m_pDb->endTransaction();
  EXPECT_TRUE(pImpl->isGraphicsFlushEnabled());
}

// An object added in a transaction is taken back whole by its append record: a change to it in the same
// transaction writes no copy of it for undo.
TEST_F(TransactionTest, AnObjectAddedInATransactionIsNotCopiedForUndoThere)
{
  enableUndo();
  m_pDb->startTransaction();
  m_pDb->startTransaction();
  KaSmartPtr<KaTestObject> p = newObject();
  m_pDb->addKaDbObject(p);
  // Adding at depth 2 marks the object as saved at depth 2 at once. The change to 4 finds that
  // mark and leaves it as it is.
  EXPECT_EQ(KaDbObjectImpl::getImpl(p.get())->transSavedIn(), 2);
  p->setValue(4);
  EXPECT_EQ(KaDbObjectImpl::getImpl(p.get())->transSavedIn(), 2);
  // The object is let go before the two levels end, so neither of them meets it still open for
  // write.
  p.release();
  m_pDb->endTransaction();
  m_pDb->endTransaction();
}

// Objects whose graphics changed in the transaction are told to the model of the database's cache node, each
// once, with its owner as parent; the others, and every object while the flush is switched off, are not.
TEST_F(TransactionTest, FlushGraphicsTellsTheModelOfChangedGraphics)
{
  FlushModel model;
  FlushCache cache;
  m_pDb->setGsNode(&cache);
  m_pDb->startTransaction();
  set(m_a, 2);
  set(m_b, 3);
  KaDbObjectPtr pA = m_a.safeOpenObject(KaDb::kForRead);
  // m_b was changed as well but does not get this flag, so a single entry in the model shows that
  // the flag decides, not residency alone.
  KaDbObjectImpl::getImpl(pA.get())->setFlag(kObjModifiedGraphics, true);
  m_pDb->flushGraphics(); // a node without a model: nothing
  EXPECT_TRUE(pA->isModifiedGraphics());
  cache.m_pModel = &model;
  m_pDb->enableGraphicsFlush(false);
  m_pDb->flushGraphics();
  // The flush that was switched off also left the flag standing, which is why the next one can
  // still report m_a.
  EXPECT_TRUE(model.told.empty());
  m_pDb->enableGraphicsFlush(true);
  m_pDb->flushGraphics();
  ASSERT_EQ(model.told.size(), 1u);
  EXPECT_EQ(model.told[0].first, pA.get());
  // The parent is passed as the address behind the owner's id, turned into an integer.
  EXPECT_EQ(model.told[0].second, reinterpret_cast<std::intptr_t>(static_cast<KaDbStub*>(pA->ownerId())));
  EXPECT_FALSE(pA->isModifiedGraphics());
  m_pDb->flushGraphics(); // told once
  EXPECT_EQ(model.told.size(), 1u);
  pA.release();
  m_pDb->endTransaction();
  KaDbObjectImpl::getImpl(m_a.safeOpenObject(KaDb::kForRead).get())->setFlag(kObjModifiedGraphics, true);
  m_pDb->flushGraphics(); // outside a transaction: nothing
  EXPECT_EQ(model.told.size(), 1u);
  // The cache and the model are locals, while the database lives on until TearDown, so the node
  // has to be detached first.
  m_pDb->setGsNode(nullptr);
}
