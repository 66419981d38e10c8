/*
 * Drives undo and redo of a database through one test object whose integer value shows which state
 * is current. step() opens an undo record and changes that value, a reactor keeps a journal of the
 * undo and redo notifications, and an optional host stores finished steps so that undo can go back
 * further than one. A test that records steps calls enableUndo() first, which attaches these
 * helpers and turns recording on. Marks, groups, transactions, unknown records and version changes
 * are then checked by the value, the journal and the database's own queries.
 */
#include "KaCoreFixture.h"
#include "KaTestUndoController.h"
#include "KaDbCurrentVersion.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbErasedObjectUndo.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbHostAppServices.h"
#include "KaDbUndoControllerRecord.h"
#include "KaDbUndoFilerImpl.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

class UndoJournal : public KaStaticRxObject<KaDbDatabaseReactor>
{
public:
  void undoStarted(const KaDbDatabase*, bool redo) override { journal.push_back(redo ? "redoStarted" : "undoStarted"); }
  void undoEnded(const KaDbDatabase*, bool redo) override { journal.push_back(redo ? "redoEnded" : "undoEnded"); }
  void undoAborted(const KaDbDatabase*, bool redo) override { journal.push_back(redo ? "redoAborted" : "undoAborted"); }
  // Entries stand in the order of the calls, so comparing the whole list also catches a
  // notification that is missing, repeated or out of place.
  Journal journal;
};

// A host store of finished steps, so that more than the newest step can be undone.



class StepHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  // Each filer (the undo filer first, then redo filers) keeps its steps apart.
  KaRxObjectPtr newUndoController() override
  {
    m_stores.push_back(KaRxObjectImpl<StepStore>::createObject());
    return m_stores.back().get();
  }
  // Stores in order of creation, with the undo filer's at index 0. Holding a reference here lets a
  // test inspect the steps.
  std::vector<KaSmartPtr<StepStore>> m_stores;
};

class DatabaseUndoTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    KaSmartPtr<KaTestObject> p = newObject();
    p->setValue(1);
    // Added while recording is still off, so the object's creation is not a step, and 1 is the
    // value that a full undo returns to.
    m_x = m_pDb->addKaDbObject(p);
  }
  void TearDown() override
  {
    // Also runs for a test that never added the reactor. It must come before the release, while
    // m_pDb still points to the database.
    m_pDb->removeReactor(&m_reactor);
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  void enableUndo(bool withController)
  {
    // Without the host only the newest step can be undone. It is set before recording is turned
    // on, so that it is in place when a filer needs a store.
    if (withController)
      KaDbDatabaseImpl::getImpl(m_pDb)->m_pHostApp = &m_host;
    m_pDb->disableUndoRecording(false);
    m_pDb->addReactor(&m_reactor);
  }
  // One top-level step that changes x.
  void step(int value)
  {
    // The record is opened before the change, so that undoing this step brings back the value from
    // before the call.
    m_pDb->startUndoRecord();
    set(value);
  }
  void set(int value)
  {
    // The object is open for write only until p goes out of scope, which leaves it closed for the
    // undo or read that follows.
    KaSmartPtr<KaTestObject> p(m_x.safeOpenObject(KaDb::kForWrite));
    p->setValue(value);
  }
  int x() const
  {
    KaSmartPtr<KaTestObject> p(m_x.safeOpenObject(KaDb::kForRead));
    return p->value();
  }
  int undoCalls() const
  {
    // Counts undos only, not redos. Since undoBack() sends a notification pair per step, this
    // tells how many steps it took.
    int n = 0;
    for (const std::string& s : m_reactor.journal)
      n += s == "undoStarted";
    return n;
  }
  std::vector<KaUInt32> storedOptions() const
  {
    std::vector<KaUInt32> options;
    // at() throws if no store was made, so this is for tests that enabled undo with the
    // controller.
    for (const auto& s : m_host.m_stores.at(0)->m_steps)
      options.push_back(s.option);
    return options;
  }

  // The database is given this object's address, so the host has to outlive it.
  KaStaticRxObject<StepHost> m_host;
  UndoJournal m_reactor;
  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_x;
};
} // namespace

TEST_F(DatabaseUndoTest, NewDatabaseHasNothingToUndo)
{
  EXPECT_FALSE(m_pDb->hasUndo());
  EXPECT_FALSE(m_pDb->hasRedo());
  EXPECT_EQ(m_pDb->getUNDOMARKS(), 0);
  EXPECT_FALSE(m_pDb->hasUndoMark());
  // An undo with an empty history is an error, unlike the redo below.
  EXPECT_EQ(kaResultOf([&] { m_pDb->undo(); }), eUndoOperationNotAvailable);
  m_pDb->redo(); // nothing to redo: silently nothing
  EXPECT_EQ(x(), 1);
}

TEST_F(DatabaseUndoTest, UndoRedoWithoutController)
{
  enableUndo(false);
  step(2);
  step(3);
  m_pDb->undo();
  EXPECT_EQ(x(), 2);
  // The first step was discarded when the second began.
  EXPECT_EQ(kaResultOf([&] { m_pDb->undo(); }), eUndoOperationNotAvailable);
  EXPECT_TRUE(m_pDb->hasRedo());
  m_pDb->redo();
  EXPECT_EQ(x(), 3);
  EXPECT_FALSE(m_pDb->hasRedo());
  EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
  // The refused second undo left no entry: it failed before any notification was sent.
  EXPECT_EQ(m_reactor.journal, (Journal{"undoStarted", "undoEnded", "redoStarted", "redoEnded"}));
  // The redone step can be undone again.
  m_pDb->undo();
  EXPECT_EQ(x(), 2);
}

TEST_F(DatabaseUndoTest, NewStepDropsRedo)
{
  enableUndo(false);
  step(2);
  m_pDb->undo();
  EXPECT_TRUE(m_pDb->hasRedo());
  // Opening a record is enough to drop the redo; no change has to follow.
  m_pDb->startUndoRecord();
  EXPECT_FALSE(m_pDb->hasRedo());
}

TEST_F(DatabaseUndoTest, ClearRedoKeepsAnEmptyRedoFiler)
{
  enableUndo(false);
  step(2);
  m_pDb->undo();
  m_pDb->clearRedo();
  EXPECT_FALSE(m_pDb->hasRedo());
  m_pDb->redo();
  EXPECT_EQ(x(), 1);
  m_pDb->clearUndo();
  EXPECT_FALSE(m_pDb->hasUndo());
}

TEST_F(DatabaseUndoTest, UndoRedoAndMarksDoNothingInsideATransaction)
{
  enableUndo(false);
  step(2);
  m_pDb->startTransaction();
  // None of the three calls fails, and the step made before the transaction stays applied.
  m_pDb->undo();
  m_pDb->undoBack();
  m_pDb->setUndoMark();
  EXPECT_EQ(x(), 2);
  EXPECT_FALSE(m_pDb->hasUndoMark());
  m_pDb->endTransaction();
}

TEST_F(DatabaseUndoTest, UndoBackStopsAfterTheMark)
{
  enableUndo(true);
  step(2);
  m_pDb->setUndoMark();
  set(3); // a change in the mark's own step
  step(4);
  step(5);
  EXPECT_EQ(m_pDb->getUNDOMARKS(), 1);
  EXPECT_TRUE(m_pDb->hasUndoMark());
  // Undoes 5, then 4, then the mark's own step with its change to 3: three undos, leaving x at 2.
  // The step before the mark remains.
  m_pDb->undoBack();
  EXPECT_EQ(undoCalls(), 3);
  EXPECT_EQ(x(), 2);
  EXPECT_EQ(m_pDb->getUNDOMARKS(), 0);
  EXPECT_TRUE(m_pDb->hasUndo());
  // Redoing the mark step writes the mark again.
  m_pDb->redo();
  EXPECT_EQ(x(), 3);
  EXPECT_EQ(m_pDb->getUNDOMARKS(), 1);
}

TEST_F(DatabaseUndoTest, UndoBackWithoutMarkUndoesEverything)
{
  enableUndo(true);
  step(2);
  step(3);
  // With no mark to stop at, x goes from 3 to 2 to 1.
  m_pDb->undoBack();
  EXPECT_EQ(x(), 1);
  EXPECT_FALSE(m_pDb->hasUndo());
}

TEST_F(DatabaseUndoTest, ClosedGroupIsOneStep)
{
  enableUndo(true);
  step(2);
  m_pDb->blockUndoRecording(true);
  EXPECT_TRUE(m_pDb->isUndoBlockStarted());
  step(3);
  m_pDb->setUndoMark(); // a mark inside the group does not stop the group's undo
  step(4);
  m_pDb->blockUndoRecording(false);
  EXPECT_FALSE(m_pDb->isUndoBlockStarted());
  // One call takes x from 4 straight to 2, with a single undoStarted for the whole group.
  m_pDb->undo();
  EXPECT_EQ(x(), 2);
  EXPECT_EQ(undoCalls(), 1);
  m_pDb->redo();
  EXPECT_EQ(x(), 4);
}

TEST_F(DatabaseUndoTest, UndoBackTreatsAGroupAsOneStep)
{
  enableUndo(true);
  // The mark is the oldest step, so undoBack() has to pass the group and the plain step to reach
  // it.
  m_pDb->setUndoMark();
  step(2);
  m_pDb->blockUndoRecording(true);
  step(3);
  m_pDb->blockUndoRecording(false);
  m_pDb->undoBack();
  EXPECT_EQ(x(), 1);
  EXPECT_EQ(undoCalls(), 3); // the group, the plain step, the mark
}

TEST_F(DatabaseUndoTest, GroupsDoNotNest)
{
  enableUndo(true);
  m_pDb->blockUndoRecording(true);
  m_pDb->blockUndoRecording(true);
  // An end record stands between the two begins.
  EXPECT_EQ(storedOptions(), (std::vector<KaUInt32>{KaDbUndoFilerImpl::kGroupStarted, KaDbUndoFilerImpl::kGroupEnded}));
  // The second begin is missing from the list above because the store holds finished steps and
  // this one is still the newest.
  EXPECT_TRUE(m_pDb->isUndoBlockStarted());
}

TEST_F(DatabaseUndoTest, OpenGroupIsUndoneStepByStepAndRedoReopensIt)
{
  enableUndo(true);
  m_pDb->blockUndoRecording(true);
  step(2);
  m_pDb->undo();
  EXPECT_EQ(x(), 1);
  EXPECT_TRUE(m_pDb->isUndoBlockStarted());
  // The first undo took only the change to 2. This one takes the group's begin record, so no group
  // is open any more, and the redo brings it back.
  m_pDb->undo();
  EXPECT_FALSE(m_pDb->isUndoBlockStarted());
  m_pDb->redo();
  EXPECT_TRUE(m_pDb->isUndoBlockStarted());
}

TEST_F(DatabaseUndoTest, SuppressedNotifications)
{
  enableUndo(false);
  step(2);
  // The function returns the previous setting: false here, true when it is switched back below.
  EXPECT_FALSE(kadbSetDbNotificationSuppression(m_pDb, true));
  m_pDb->undo();
  EXPECT_EQ(x(), 1);
  EXPECT_TRUE(m_reactor.journal.empty());
  EXPECT_TRUE(kadbSetDbNotificationSuppression(m_pDb, false));
  m_pDb->redo();
  EXPECT_EQ(m_reactor.journal, (Journal{"redoStarted", "redoEnded"}));
}

TEST_F(DatabaseUndoTest, RecordsOfNoKindTheDatabaseWritesAreSkipped)
{
  enableUndo(false);
  auto* pFiler = static_cast<KaDbUndoFilerImpl*>(KaDbDatabaseImpl::getImpl(m_pDb)->getDbUndoFiler(true));
  // Below the first opcode, in the unassigned range and past the last one.
  for (const KaInt16 opcode : {KaInt16(-99), KaInt16(-6), KaInt16(248), KaInt16(300), KaInt16(368), KaInt16(462),
                               KaInt16(600)})
  {
    // A real change goes into the same step as the odd record, so x() shows that the step is still
    // undone. Each pass therefore starts again from 1.
    step(2);
    pFiler->writeObjectUndo(m_pDb, false);
    pFiler->wrClass(KaDbDatabase::desc());
    pFiler->wrInt16(opcode);
    pFiler->wrInt32(12345); // a tail the replay does not read
    // Cleared so that the comparison below sees only this pass's undo.
    m_reactor.journal.clear();
    m_pDb->undo();
    EXPECT_EQ(x(), 1) << opcode;
    EXPECT_EQ(m_reactor.journal, (Journal{"undoStarted", "undoEnded"})) << opcode;
    // The undo state must be switched off again even after a record that was skipped.
    EXPECT_FALSE(KaDbDatabaseImpl::getImpl(m_pDb)->isPerformingDbUndo()) << opcode;
  }
}

TEST_F(DatabaseUndoTest, AVersionChangeIsUndoneAndRedoneExactly)
{
  enableUndo(false);
  const auto version = [&] {
    KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
    const KaDb::DwgVersion v = m_pDb->version(&maint);
    return std::pair<int, int>(v, maint);
  };
  ASSERT_EQ(version(), (std::pair<int, int>(33, 55)));
  // Named versions and releases, and values outside their lists.
  const std::pair<int, int> cases[] = {{27, 55}, {24, 0}, {99, 1234}, {-3, -7}};
  for (const auto& c : cases)
  {
    // The redo at the end of each pass leaves that case's version in place, so the next one starts
    // from it: (33, 55), then (27, 55), then (24, 0).
    const std::pair<int, int> before = version();
    // Gives each case a step of its own, so that one undo takes back exactly one version change.
    m_pDb->startUndoRecord();
    kaDbSetCurrentVersion(m_pDb, static_cast<KaDb::DwgVersion>(c.first), static_cast<KaDb::MaintReleaseVer>(c.second));
    EXPECT_EQ(version(), c);
    m_pDb->undo();
    EXPECT_EQ(version(), before) << c.first;
    m_pDb->redo();
    EXPECT_EQ(version(), c) << c.first;
  }
  // Without undo recording the version is still stored, and nothing is left to undo it.
  m_pDb->clearUndo();
  m_pDb->disableUndoRecording(true);
  kaDbSetCurrentVersion(m_pDb, KaDb::kDHL_2000, KaDb::kMRelease0);
  EXPECT_EQ(version(), (std::pair<int, int>(KaDb::kDHL_2000, 0)));
  // The loop's steps were cleared above, so a step found here could only come from the last
  // version change.
  EXPECT_FALSE(m_pDb->hasUndo());
}

TEST_F(DatabaseUndoTest, SavingAnErasedObjectForUndoWritesNothing)
{
  enableUndo(false);
  auto* pFiler = static_cast<KaDbUndoFilerImpl*>(KaDbDatabaseImpl::getImpl(m_pDb)->getDbUndoFiler(true));
  KaSmartPtr<KaTestObject> p(m_x.safeOpenObject(KaDb::kForWrite));
  ASSERT_EQ(p->erase(), eOk);
  // Drops whatever the erase recorded, so that the final check speaks only for the two calls
  // below.
  m_pDb->clearUndo();
  saveErasedObjectForUndo(p.get(), pFiler);
  // A null object with a null filer is accepted and does nothing.
  saveErasedObjectForUndo(nullptr, nullptr);
  EXPECT_FALSE(m_pDb->hasUndo());
}
