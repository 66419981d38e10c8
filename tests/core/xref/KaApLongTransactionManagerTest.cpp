// In-place block edits: check-out of a block's entities into model space, edits, check-in with the ids of the
// sources kept, abort, undo and redo, reactors and class filters, and the refusals.
#include "KaApLongTransactionManagerImpl.h"
#include "KaApLongTransactionReactor.h"
#include "KaCoreFixture.h"
#include "KaDbBaseLongTransactionPE.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbXRefMan.h"
#include "KaDbXRefManExt.h"
#include "KaDbXrefIdMapping.h"
#include "KaDbXrefMapping.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLongTransaction.h"
#include "KaDbLongTransactionForDatabase.h"
#include "KaDbLongTransactionImpl.h"
#include "KaDbSortentsTable.h"
#include "KaDbUndoFiler.h"
#include "KaDbUndoRecording.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
using Ids = std::vector<KaDbObjectId>;

// Writes down every phase it is told of; vetoes the check-out when asked to.
class RecordingReactor : public KaApLongTransactionReactor
{
public:
  // The phase is logged before the veto, so a test can see that a vetoing reactor was told too.
  void beginCheckOut(KaDbLongTransaction&, KaDbObjectIdArray& list) override
  {
    log += "beginCheckOut ";
    if (vetoes)
      veto();
    if (addNull)
      list.append(KaDbObjectId());
  }
  void endCheckOut(KaDbLongTransaction& t) override
  {
    log += "endCheckOut ";
    // The origin is noted at this phase because the transaction is already filled in by then; the
    // tests compare it after checkOut has returned.
    origin = t.originBlock();
  }
  void beginCheckIn(KaDbLongTransaction&) override { log += "beginCheckIn "; }
  void endCheckIn(KaDbLongTransaction&) override { log += "endCheckIn "; }
  void abortLongTransaction(KaDbLongTransaction&) override { log += "abort "; }

  // Each phase adds its name and a space, so one string comparison checks which phases came, how
  // often and in what order.
  std::string log;
  bool vetoes = false;
  bool addNull = false;
  KaDbObjectId origin;
};

// A drawing with a block DOOR holding two inserts of a block KNOB, and model space holding an insert of DOOR.
class LongTransactions : public KaCoreTest
{
protected:
  // Builds the drawing from the inside out: an insert needs the id of its block, so KNOB comes
  // before DOOR, and DOOR before the insert in model space.
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(true);
    // Creates the implementation but hands it out through the interface, so the tests use the
    // manager as other callers do.
    m_pManager = KaRxObjectImpl<KaApLongTransactionManagerImpl, KaApLongTransactionManager>::createObject();
    m_ms = m_pDb->getModelSpaceId();
    m_knob = addBlock(L"KNOB");
    m_door = addBlock(L"DOOR");
    // The two inserts differ in position, x = 1 and x = 2, so that a clone can be matched with its
    // source and a moved one recognised.
    m_parts = {addInsert(m_door, m_knob, KaGePoint3d(1, 0, 0)), addInsert(m_door, m_knob, KaGePoint3d(2, 0, 0))};
    m_insert = addInsert(m_ms, m_door, KaGePoint3d(10, 10, 0));
  }
  void TearDown() override
  {
    // The manager goes before the drawing, and both before the base class tears down what its
    // SetUp made.
    m_pManager.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }

  // The pointers to the table and the record end with the function, so callers get an id and no
  // object stays open for write.
  KaDbObjectId addBlock(const wchar_t* name)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    return pTable->add(pBlock.get());
  }
  // The owner is opened through its id, so the same helper also fills blocks of other drawings.
  // The block may be a null id where a test just needs some entity.
  static KaDbObjectId addInsert(const KaDbObjectId& owner, const KaDbObjectId& block, const KaGePoint3d& at)
  {
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(block);
    pInsert->setPosition(at);
    KaDbBlockTableRecordPtr pOwner = KaDbBlockTableRecord::cast(owner.safeOpenObject(KaDb::kForWrite).get());
    return pOwner->appendKaDbEntity(pInsert.get());
  }
  // Lists the ids in the block's own order. Erased entities are left out, which is why a block
  // whose entities were all erased gives an empty list.
  static Ids entitiesOf(const KaDbObjectId& block)
  {
    Ids ids;
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
    for (KaDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }
  static KaDbObjectIdArray arrayOf(const Ids& ids)
  {
    KaDbObjectIdArray a;
    for (const KaDbObjectId& id : ids)
      a.append(id);
    return a;
  }
  static KaGePoint3d positionOf(const KaDbObjectId& id)
  {
    // The last argument lets an erased object be opened as well.
    return KaDbBlockReference::cast(id.safeOpenObject(KaDb::kForRead, true).get())->position();
  }
  static bool visible(const KaDbObjectId& id)
  {
    // Reads the visibility of the entity itself; being on a locked layer has no part in it.
    return KaDbEntity::cast(id.safeOpenObject(KaDb::kForRead, true).get())->visibility() == KaDb::kVisible;
  }
  static void setPosition(const KaDbObjectId& id, const KaGePoint3d& at)
  {
    KaDbBlockReference::cast(id.safeOpenObject(KaDb::kForWrite).get())->setPosition(at);
  }
  static KaString layerOf(const KaDbObjectId& id)
  {
    return KaDbEntity::cast(id.safeOpenObject().get())->layer();
  }
  // Gives a null id when there is no such layer, which the tests use to check that the edit layer
  // is gone.
  KaDbObjectId layerNamed(const wchar_t* name) const
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject().get());
    return pTable->getAt(KaString(name));
  }
  // Opens erased transactions too, since check-in, abort and undo all erase the transaction
  // object.
  KaDbLongTransactionPtr open(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForRead) const
  {
    return KaDbLongTransaction::cast(id.safeOpenObject(mode, true).get());
  }
  // The clone of a source, through the long transaction's id map.
  KaDbObjectId cloneOf(const KaDbObjectId& transaction, const KaDbObjectId& source) const
  {
    // The map is looked up by source id and fills in the value. A source that is missing from the
    // map fails the expectation here, so tests for an absent entry call compute themselves.
    KaDbIdPair pair(source, KaDbObjectId(), false);
    EXPECT_TRUE(open(transaction)->activeIdMap()->compute(pair));
    return pair.value();
  }
  KaResult checkOut(KaDbObjectId& transaction, const Ids& ids, const KaDbObjectId& blockRef = KaDbObjectId())
  {
    // The manager takes the list by reference and reactors may append to it, so it gets a local
    // array and the caller's ids stay as they are.
    KaDbObjectIdArray list = arrayOf(ids);
    return m_pManager->checkOut(transaction, list, m_ms, m_errors, blockRef);
  }
  // Each flag widens the listing: removed adds the entries marked as removed, and secondary adds
  // those that came along with a primary entity. With both false, just the active primary entries
  // are listed.
  Ids workSet(const KaDbObjectId& transaction, bool removed = false, bool secondary = false) const
  {
    Ids ids;
    KaDbLongTransactionPtr p = open(transaction);
    for (KaDbLongTransWorkSetIteratorPtr it = p->newWorkSetIterator(removed, secondary); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }

  // Declared first and so destroyed last, after the drawing and manager pointers below.
  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaApLongTransactionManagerPtr m_pManager;
  // Receives the objects a check-out refuses: each is entered as a key with a null value, as the
  // class filter test shows.
  KaStaticRxObject<KaDbIdMappingImpl> m_errors;
  KaDbObjectId m_ms, m_knob, m_door, m_insert;
  Ids m_parts;
};
} // namespace

TEST_F(LongTransactions, CheckOutClonesIntoTheDestinationAndHidesTheSources)
{
  KaStaticRxObject<RecordingReactor> reactor;
  m_pManager->addReactor(&reactor);
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, m_parts, m_insert), eOk);
  ASSERT_FALSE(lt.isNull());
  EXPECT_EQ(reactor.log, "beginCheckOut endCheckOut ");
  EXPECT_EQ(reactor.origin, m_door);
  // The manager finds the open edit by drawing, so one manager can be asked about several
  // drawings.
  EXPECT_EQ(m_pManager->currentLongTransactionFor(m_pDb.get()), lt);
  KaDbLongTransactionPtr pLt = open(lt);
  // Type 0 is an edit within one drawing. The later tests get 1 for the drawing of a loaded
  // reference and 2 for some other drawing.
  EXPECT_EQ(pLt->type(), 0);
  EXPECT_EQ(pLt->originBlock(), m_door);
  EXPECT_EQ(pLt->destinationBlock(), m_ms);
  // The transaction is named after the block the entities came from.
  EXPECT_EQ(pLt->getLongTransactionName(), KaString(L"DOOR"));
  EXPECT_TRUE(pLt->ownerId().isNull());
  // The protocol extension of the viewing side answers from the object.
  KaSmartPtr<KaDbBaseLongTransactionPE> pPE(
      static_cast<KaDbBaseLongTransactionPE*>(pLt->queryX(KaDbBaseLongTransactionPE::desc())), kKaRxObjAttach);
  ASSERT_FALSE(pPE.isNull());
  EXPECT_EQ(KaDbObjectId(pPE->originBlock(pLt.get())), m_door);
  EXPECT_EQ(KaDbObjectId(pPE->destinationBlock(pLt.get())), m_ms);
  // The helpers below open the transaction for themselves, so this pointer is given back first.
  pLt.release();

  Ids clones;
  for (const KaDbObjectId& part : m_parts)
  {
    const KaDbObjectId clone = cloneOf(lt, part);
    ASSERT_FALSE(clone.isNull());
    EXPECT_EQ(clone.safeOpenObject()->ownerId(), m_ms);
    EXPECT_EQ(positionOf(clone), positionOf(part));
    // The link is checked both ways: cloneOf goes from source to clone through the id map, and
    // originObject goes back.
    EXPECT_EQ(open(lt)->originObject(clone), part);
    EXPECT_TRUE(open(lt)->workSetHas(clone));
    EXPECT_FALSE(visible(part));
    EXPECT_TRUE(visible(clone));
    clones.push_back(clone);
  }
  // The work set holds the clones alone, in the order in which their sources were passed.
  EXPECT_EQ(workSet(lt), clones);
  // The insert of the edited block is not part of the work set, so it counts among the things to
  // fade.
  EXPECT_TRUE(open(lt)->needsFading(m_insert));
  // The edited insert sits on a locked layer of its own until the edit ends.
  EXPECT_EQ(layerOf(m_insert), KaString(L"0-RefEdit0"));
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(layerNamed(L"0-RefEdit0").safeOpenObject().get());
  EXPECT_TRUE(pLayer->isLocked());
  m_pManager->removeReactor(&reactor);
}

TEST_F(LongTransactions, CheckInKeepsTheSourceIdsWithTheEditedContent)
{
  KaStaticRxObject<RecordingReactor> reactor;
  m_pManager->addReactor(&reactor);
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, m_parts, m_insert), eOk);
  // Both clones are looked up now, while the transaction is open; they stand for the two fates of
  // a source, edited and erased.
  const KaDbObjectId moved = cloneOf(lt, m_parts[0]);
  const KaDbObjectId dropped = cloneOf(lt, m_parts[1]);
  setPosition(moved, KaGePoint3d(5, 5, 0));
  dropped.safeOpenObject(KaDb::kForWrite)->erase();
  // An entity drawn into the destination during the edit joins the work set and goes into the block.
  const KaDbObjectId added = addInsert(m_ms, m_knob, KaGePoint3d(7, 7, 0));
  // Nobody called addToWorkSet: appending to the destination block during the edit is enough to
  // join.
  EXPECT_TRUE(open(lt)->workSetHas(added));

  ASSERT_EQ(m_pManager->checkIn(lt, m_errors, false), eOk);
  EXPECT_EQ(reactor.log, "beginCheckOut endCheckOut beginCheckIn endCheckIn ");
  EXPECT_TRUE(lt.isErased());
  EXPECT_TRUE(m_pManager->currentLongTransactionFor(m_pDb.get()).isNull());
  // The first source answers with the edited content, the second went with its erased clone.
  EXPECT_FALSE(m_parts[0].isErased());
  // The source keeps its id and its owner and takes over the clone's content, so references to it
  // from elsewhere still hold.
  EXPECT_EQ(m_parts[0].safeOpenObject()->ownerId(), m_door);
  EXPECT_EQ(positionOf(m_parts[0]), KaGePoint3d(5, 5, 0));
  EXPECT_TRUE(visible(m_parts[0]));
  EXPECT_TRUE(m_parts[1].isErased());
  const Ids inDoor = entitiesOf(m_door);
  // Two entities remain: the first source and a copy of the one drawn during the edit. The second
  // source is erased and no longer listed.
  ASSERT_EQ(inDoor.size(), 2u);
  EXPECT_EQ(inDoor[0], m_parts[0]);
  // The new entity had no source whose id could be kept, so in DOOR it has an id of its own.
  EXPECT_NE(inDoor[1], added);
  EXPECT_EQ(positionOf(inDoor[1]), KaGePoint3d(7, 7, 0));
  EXPECT_EQ(KaDbBlockReference::cast(inDoor[1].safeOpenObject().get())->blockTableRecord(), m_knob);
  // Model space is as before the edit, the insert back on its layer and the edit layer gone.
  EXPECT_EQ(entitiesOf(m_ms), Ids{m_insert});
  EXPECT_EQ(layerOf(m_insert), KaString(L"0"));
  EXPECT_TRUE(layerNamed(L"0-RefEdit0").isNull());
  m_pManager->removeReactor(&reactor);
}

// The true passed to checkIn keeps the clone in place after its content has gone back, so both it
// and the source are alive at the end.
TEST_F(LongTransactions, CheckInWithKeepObjectsLeavesTheClones)
{
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, {m_parts[0]}), eOk);
  const KaDbObjectId clone = cloneOf(lt, m_parts[0]);
  ASSERT_EQ(m_pManager->checkIn(lt, m_errors, true), eOk);
  EXPECT_FALSE(clone.isErased());
  EXPECT_FALSE(m_parts[0].isErased());
}

TEST_F(LongTransactions, CheckInAfterEveryCloneWasErasedErasesTheSources)
{
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, m_parts), eOk);
  // An edit that deletes everything is still a valid edit: check-in must carry the deletions over
  // instead of treating the empty work set as nothing to do.
  for (const KaDbObjectId& part : m_parts)
    cloneOf(lt, part).safeOpenObject(KaDb::kForWrite)->erase();
  ASSERT_EQ(m_pManager->checkIn(lt, m_errors, false), eOk);
  EXPECT_TRUE(m_parts[0].isErased());
  EXPECT_TRUE(m_parts[1].isErased());
  EXPECT_TRUE(entitiesOf(m_door).empty());
}

TEST_F(LongTransactions, ObjectsAfterANullIdAreEditedInPlace)
{
  KaDbObjectId lt;
  // The null id divides the list: ids before it are cloned, ids after it join the work set as
  // themselves.
  ASSERT_EQ(checkOut(lt, {m_parts[0], KaDbObjectId(), m_parts[1]}), eOk);
  KaDbIdPair pair(m_parts[1], KaDbObjectId(), false);
  // There is no clone to map to, so the lookup fails; the entity itself is in the work set and
  // stays visible.
  EXPECT_FALSE(open(lt)->activeIdMap()->compute(pair));
  EXPECT_TRUE(open(lt)->workSetHas(m_parts[1]));
  EXPECT_TRUE(visible(m_parts[1]));
  // One clone plus one entity edited in place.
  EXPECT_EQ(workSet(lt).size(), 2u);
  ASSERT_EQ(m_pManager->abortLongTransaction(lt, false), eOk);
  // Abort erases clones, but an in-place entry is the original and has to survive.
  EXPECT_FALSE(m_parts[1].isErased());
}

// Abort has to put back the visibility each source had before the edit. Making all of them visible
// would be wrong for the second part, which is hidden beforehand.
TEST_F(LongTransactions, AbortDropsTheEditAndShowsTheSourcesAgain)
{
  KaStaticRxObject<RecordingReactor> reactor;
  m_pManager->addReactor(&reactor);
  // A source invisible before the edit stays so.
  KaDbEntity::cast(m_parts[1].safeOpenObject(KaDb::kForWrite).get())->setVisibility(KaDb::kInvisible);
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, m_parts, m_insert), eOk);
  const KaDbObjectId clone = cloneOf(lt, m_parts[0]);
  setPosition(clone, KaGePoint3d(5, 5, 0));
  const KaDbObjectId added = addInsert(m_ms, m_knob, KaGePoint3d(7, 7, 0));
  ASSERT_EQ(m_pManager->abortLongTransaction(lt, false), eOk);
  EXPECT_EQ(reactor.log, "beginCheckOut endCheckOut abort ");
  EXPECT_TRUE(lt.isErased());
  EXPECT_TRUE(clone.isErased());
  EXPECT_TRUE(added.isErased()); // new to the edit
  EXPECT_TRUE(visible(m_parts[0]));
  EXPECT_FALSE(visible(m_parts[1]));
  // The move was made on the clone, so the source still has its first position, x = 1.
  EXPECT_EQ(positionOf(m_parts[0]), KaGePoint3d(1, 0, 0));
  EXPECT_EQ(layerOf(m_insert), KaString(L"0"));
  EXPECT_TRUE(m_pManager->currentLongTransactionFor(m_pDb.get()).isNull());
  m_pManager->removeReactor(&reactor);
}

TEST_F(LongTransactions, RefusedCheckOutsCreateNothing)
{
  // An entity of model space, used as the one with a different owner. With m_insert it makes the
  // two entities counted after each refusal.
  const KaDbObjectId other = addInsert(m_ms, m_knob, KaGePoint3d());
  struct Case
  {
    const char* what;
    Ids ids;
    KaDbObjectId toBlock;
    KaResult expected;
  };
  const Case cases[] = {
      {"invalid destination", m_parts, KaDbObjectId(), eInvalidInput},
      {"empty list without TRACEMODE", {}, m_ms, eInvalidInput},
      {"two owners", {m_parts[0], other}, m_ms, eInvalidOwnerObject},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaDbObjectIdArray list = arrayOf(c.ids);
    KaDbObjectId lt;
    // Goes to the manager directly because the helper always passes model space as the
    // destination.
    EXPECT_EQ(m_pManager->checkOut(lt, list, c.toBlock, m_errors, KaDbObjectId()), c.expected);
    // A refusal at this stage comes before any transaction exists, so the id stays null. A veto is
    // different: there the id is set but erased.
    EXPECT_TRUE(lt.isNull());
    EXPECT_TRUE(m_pManager->currentLongTransactionFor(m_pDb.get()).isNull());
    EXPECT_EQ(entitiesOf(m_ms).size(), 2u);
  }
  // Objects that are no entities are refused by their class.
  KaDbObjectId lt;
  // This refusal arrives as a thrown error and not as a return value; kaResultOf turns it into the
  // code to compare.
  EXPECT_EQ(kaResultOf([&] { checkOut(lt, {m_door}); }), eNotThatKindOfClass);
}

TEST_F(LongTransactions, ASecondCheckOutWhileOneIsOpenIsRefused)
{
  KaDbObjectId first;
  ASSERT_EQ(checkOut(first, {m_parts[0]}), eOk);
  KaDbObjectId second;
  // The sources of the second check-out are free, so the refusal is due to the open edit alone. It
  // must neither replace the current transaction nor hide the second part.
  EXPECT_EQ(checkOut(second, {m_parts[1]}), static_cast<KaResult>(193));
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(m_pManager->currentLongTransactionFor(m_pDb.get()), first);
  EXPECT_TRUE(visible(m_parts[1]));
  // Ends the first edit, so that the drawing is not torn down with one open.
  ASSERT_EQ(m_pManager->abortLongTransaction(first, false), eOk);
}

// A veto does not cut the round short: the reactor registered after the vetoing one still hears
// both the start and the abort.
TEST_F(LongTransactions, OneVetoEndsTheCheckOutAfterEveryReactorWasTold)
{
  KaStaticRxObject<RecordingReactor> first, vetoing, last;
  vetoing.vetoes = true;
  // The first reactor is added twice on purpose. Its log must still show each phase once, so a
  // repeated registration has to be ignored.
  for (RecordingReactor* p : {static_cast<RecordingReactor*>(&first), static_cast<RecordingReactor*>(&vetoing), static_cast<RecordingReactor*>(&last), static_cast<RecordingReactor*>(&first)})
    m_pManager->addReactor(p);
  KaDbObjectId lt;
  EXPECT_EQ(checkOut(lt, m_parts), static_cast<KaResult>(219));
  for (RecordingReactor* p : {static_cast<RecordingReactor*>(&first), static_cast<RecordingReactor*>(&vetoing), static_cast<RecordingReactor*>(&last)})
    EXPECT_EQ(p->log, "beginCheckOut abort ");
  // The manager has already taken the veto, which resets it; otherwise the same reactor would
  // block the next check-out too.
  EXPECT_FALSE(vetoing.takeVeto());
  // The transaction was already created when the reactors were asked, so the id is not null but
  // its object is erased again.
  EXPECT_TRUE(lt.isErased());
  EXPECT_TRUE(visible(m_parts[0]));
  EXPECT_TRUE(m_pManager->currentLongTransactionFor(m_pDb.get()).isNull());
  EXPECT_EQ(entitiesOf(m_ms), Ids{m_insert});
  // The reactors live on the stack, so the manager must drop its pointers to them before the test
  // returns. One removal is enough for the reactor added twice.
  for (RecordingReactor* p : {static_cast<RecordingReactor*>(&first), static_cast<RecordingReactor*>(&vetoing), static_cast<RecordingReactor*>(&last)})
    m_pManager->removeReactor(p);
}

TEST_F(LongTransactions, ClassFiltersExcludeTheirClassAndDerivedOnes)
{
  EXPECT_EQ(m_pManager->addClassFilter(nullptr), eNullObjectPointer);
  // Entity and object are refused as filters: with derived classes included, either would shut out
  // everything that can be checked out.
  EXPECT_EQ(m_pManager->addClassFilter(KaDbEntity::desc()), eWrongObjectType);
  EXPECT_EQ(m_pManager->addClassFilter(KaDbObject::desc()), eWrongObjectType);
  EXPECT_FALSE(m_pManager->isFiltered(KaDbBlockReference::desc()));
  EXPECT_EQ(m_pManager->addClassFilter(KaDbBlockReference::desc()), eOk);
  // Adding the same class again is accepted and not reported as an error.
  EXPECT_EQ(m_pManager->addClassFilter(KaDbBlockReference::desc()), eOk);
  EXPECT_TRUE(m_pManager->isFiltered(KaDbBlockReference::desc()));
  // The filter reaches down to derived classes but not up to the base class.
  EXPECT_FALSE(m_pManager->isFiltered(KaDbEntity::desc()));
  KaDbObjectId lt;
  EXPECT_EQ(checkOut(lt, m_parts), static_cast<KaResult>(198));
  for (const KaDbObjectId& part : m_parts)
  {
    KaDbIdPair pair(part, KaDbObjectId(), false);
    // Every refused entity is listed in the error map, with a null value because no clone was
    // made.
    ASSERT_TRUE(m_errors.compute(pair));
    EXPECT_TRUE(pair.value().isNull());
  }
  EXPECT_TRUE(lt.isNull());
  EXPECT_TRUE(visible(m_parts[0]));
}

TEST_F(LongTransactions, UndoAndRedoOfCheckOutAndCheckIn)
{
  // The argument says whether recording is disabled, so false turns it on.
  m_pDb->disableUndoRecording(false);
  // Starts a record here so that the first undo takes back the check-out and not the setup of the
  // drawing.
  m_pDb->startUndoRecord();
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, {m_parts[0]}, m_insert), eOk);
  const KaDbObjectId clone = cloneOf(lt, m_parts[0]);

  m_pDb->undo();
  EXPECT_TRUE(m_pManager->currentLongTransactionFor(m_pDb.get()).isNull());
  EXPECT_TRUE(lt.isErased());
  EXPECT_TRUE(clone.isErased());
  EXPECT_TRUE(visible(m_parts[0]));
  EXPECT_EQ(layerOf(m_insert), KaString(L"0"));

  // Redo must revive the same transaction and clone under their old ids, with the id map and the
  // work set filled again, or the edit could not be carried on.
  m_pDb->redo();
  EXPECT_EQ(m_pManager->currentLongTransactionFor(m_pDb.get()), lt);
  EXPECT_FALSE(lt.isErased());
  EXPECT_FALSE(clone.isErased());
  EXPECT_FALSE(visible(m_parts[0]));
  EXPECT_EQ(cloneOf(lt, m_parts[0]), clone);
  EXPECT_EQ(workSet(lt), Ids{clone});

  m_pDb->startUndoRecord();
  setPosition(clone, KaGePoint3d(5, 5, 0));
  // The move and the check-in get a record each, so the next undo takes back the check-in and
  // leaves the move alone.
  m_pDb->startUndoRecord();
  ASSERT_EQ(m_pManager->checkIn(lt, m_errors, false), eOk);
  EXPECT_EQ(positionOf(m_parts[0]), KaGePoint3d(5, 5, 0));

  // The edit is open again: the source is back at (1, 0, 0), while the clone is alive and still at
  // (5, 5, 0).
  m_pDb->undo();
  EXPECT_EQ(m_pManager->currentLongTransactionFor(m_pDb.get()), lt);
  EXPECT_FALSE(lt.isErased());
  EXPECT_EQ(positionOf(m_parts[0]), KaGePoint3d(1, 0, 0));
  EXPECT_EQ(positionOf(clone), KaGePoint3d(5, 5, 0));
  EXPECT_EQ(cloneOf(lt, m_parts[0]), clone);

  m_pDb->redo();
  EXPECT_TRUE(lt.isErased());
  EXPECT_TRUE(m_pManager->currentLongTransactionFor(m_pDb.get()).isNull());
  EXPECT_EQ(positionOf(m_parts[0]), KaGePoint3d(5, 5, 0));
}

TEST_F(LongTransactions, WorkSetEditsThroughTheLongTransaction)
{
  // Before any check-out nothing joins.
  KaDbLongTransactionPtr pFresh = KaDbLongTransaction::createObject();
  EXPECT_EQ(pFresh->addToWorkSet(m_parts[0]), static_cast<KaResult>(192));
  // A null id gets its own code even on a transaction without a check-out, so the id is looked at
  // before the state.
  EXPECT_EQ(pFresh->addToWorkSet(KaDbObjectId()), eNullObjectId);
  EXPECT_EQ(pFresh->removeFromWorkSet(m_parts[0]), eKeyNotFound);
  EXPECT_EQ(pFresh->type(), 0);
  EXPECT_TRUE(pFresh->activeIdMap() == nullptr);
  pFresh.release();

  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, {m_parts[0]}, m_insert), eOk);
  const KaDbObjectId clone = cloneOf(lt, m_parts[0]);
  // Owned by KNOB, which is neither the origin nor the destination of this edit.
  const KaDbObjectId outside = addInsert(m_knob, m_door, KaGePoint3d());
  KaDbLongTransactionPtr pLt = open(lt, KaDb::kForWrite);
  struct Case
  {
    const char* what;
    KaDbObjectId id;
    KaResult expected;
  };
  // The insert is refused although it lies in the destination block, because it is the one being
  // edited.
  const Case cases[] = {
      {"the hidden insert", m_insert, static_cast<KaResult>(108)},
      {"not an entity", m_door, static_cast<KaResult>(101)},
      {"another owner", outside, eInvalidOwnerObject},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pLt->addToWorkSet(c.id), c.expected);
  }
  // Like the work set, the fade exclusion takes entities and not a block record.
  EXPECT_EQ(pLt->fadeExclusion(m_door), static_cast<KaResult>(101));
  EXPECT_EQ(pLt->fadeExclusion(clone), eOk);
  EXPECT_FALSE(pLt->needsFading(clone));

  // Removal marks the entry instead of deleting it: the plain query no longer finds it, while the
  // query that includes removed entries does.
  EXPECT_EQ(pLt->removeFromWorkSet(clone), eOk);
  EXPECT_FALSE(pLt->workSetHas(clone));
  EXPECT_TRUE(pLt->workSetHas(clone, true));
  // The write-open pointer is given up before the helper opens the transaction again for reading.
  pLt.release();
  EXPECT_TRUE(workSet(lt).empty());
  EXPECT_EQ(workSet(lt, true), Ids{clone});
  pLt = open(lt, KaDb::kForWrite);
  // Adding a removed entity again makes its entry active once more.
  EXPECT_EQ(pLt->addToWorkSet(clone), eOk);
  EXPECT_TRUE(pLt->workSetHas(clone));
  // An entity of the origin block joins as an in-place entry.
  EXPECT_EQ(pLt->addToWorkSet(m_parts[1]), eOk);
  // The flags of an entry are read from the implementation object, as the check is on the exact
  // stored value.
  EXPECT_EQ(KaDbLongTransactionImpl::getImpl(pLt.get())->workSet()[m_parts[1]], 0x0D);
  // Both entries are primary, so the sync has nothing to mark and the count stays at 2.
  EXPECT_EQ(pLt->syncWorkSet(), eOk);
  pLt.release();
  EXPECT_EQ(workSet(lt).size(), 2u);
  ASSERT_EQ(m_pManager->abortLongTransaction(lt, false), eOk);
  EXPECT_FALSE(m_parts[1].isErased()); // added during the edit, it existed before
}

TEST_F(LongTransactions, TheEditLayerTakesTheFirstFreeNumber)
{
  // Numbers 0 and 1 are taken beforehand, so the search has to pass both and stop at 2.
  for (const wchar_t* name : {L"0-RefEdit0", L"0-RefEdit1"})
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    pTable->add(pLayer.get());
  }
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, {m_parts[0]}, m_insert), eOk);
  EXPECT_EQ(layerOf(m_insert), KaString(L"0-RefEdit2"));
  ASSERT_EQ(m_pManager->abortLongTransaction(lt, false), eOk);
  EXPECT_EQ(layerOf(m_insert), KaString(L"0"));
  // Just the layer made for the edit is removed; a layer with a similar name that was there before
  // must stay.
  EXPECT_TRUE(layerNamed(L"0-RefEdit2").isNull());
  EXPECT_FALSE(layerNamed(L"0-RefEdit1").isNull());
}

TEST_F(LongTransactions, UndoBringsBackTheWorkSet)
{
  m_pDb->disableUndoRecording(false);
  KaDbObjectId lt;
  // The check-out comes before startUndoRecord, so the undo below takes back the removal and not
  // the whole edit.
  ASSERT_EQ(checkOut(lt, m_parts), eOk);
  const KaDbObjectId clone = cloneOf(lt, m_parts[0]);
  m_pDb->startUndoRecord();
  // The temporary pointer ends with the statement, so the transaction is closed again before the
  // work set is read.
  EXPECT_EQ(open(lt, KaDb::kForWrite)->removeFromWorkSet(clone), eOk);
  EXPECT_EQ(workSet(lt).size(), 1u);
  m_pDb->undo();
  EXPECT_EQ(workSet(lt).size(), 2u);
  EXPECT_TRUE(open(lt)->workSetHas(clone));
  m_pDb->redo();
  EXPECT_FALSE(open(lt)->workSetHas(clone));
  EXPECT_TRUE(open(lt)->workSetHas(clone, true));
}

TEST_F(LongTransactions, CheckOutFromAnotherDrawing)
{
  KaDbDatabasePtr pOther = m_host.createDatabase(true);
  // Does what addBlock does, but for the second drawing, since the fixture's helper is tied to its
  // own.
  auto block = [&](const wchar_t* name) {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pOther->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    return pTable->add(pBlock.get());
  };
  const KaDbObjectId frame = block(L"FRAME");
  const KaDbObjectId window = block(L"WINDOW");
  const KaDbObjectId pane = addInsert(window, frame, KaGePoint3d(3, 0, 0));
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, {pane}), eOk);
  EXPECT_EQ(open(lt)->type(), 2);
  const KaDbObjectId clone = cloneOf(lt, pane);
  // The clone belongs to the drawing of the destination block, not to that of its source.
  EXPECT_EQ(clone.database(), m_pDb.get());
  EXPECT_EQ(clone.safeOpenObject()->ownerId(), m_ms);
  setPosition(clone, KaGePoint3d(4, 4, 0));
  ASSERT_EQ(m_pManager->checkIn(lt, m_errors, false), eOk);
  EXPECT_FALSE(pane.isErased());
  EXPECT_EQ(positionOf(pane), KaGePoint3d(4, 4, 0));
  // The clone referred to a block in the host, so check-in must lead the reference back to FRAME
  // in the source's drawing and not leave an id of the host in it.
  EXPECT_EQ(KaDbBlockReference::cast(pane.safeOpenObject().get())->blockTableRecord(), frame);
  EXPECT_TRUE(clone.isErased());
  EXPECT_EQ(entitiesOf(window), Ids{pane});
}

TEST_F(LongTransactions, CheckOutFromALoadedReferencesDrawing)
{
  KaDbDatabasePtr pOther = m_host.createDatabase(true);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pOther->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pFrame = KaDbBlockTableRecord::createObject();
  pFrame->setName(KaString(L"FRAME"));
  const KaDbObjectId frame = pTable->add(pFrame.get());
  // The table and the record are released so that the helpers and the mapping can open them again.
  pTable.release();
  pFrame.release();
  const KaDbObjectId pane = addInsert(pOther->getModelSpaceId(), frame, KaGePoint3d(3, 0, 0));
  // The drawing loaded for reference X of the host and mapped into it.
  KaDbBlockTableRecordPtr pX = KaDbXRefManExt::addNewXRefDefBlock(m_pDb.get(), KaString(L"x.dwg"), KaString(L"X"), false);
  const KaDbObjectId x = pX->objectId();
  // An insert of the reference itself, passed below as the block reference through which the edit
  // was started.
  const KaDbObjectId reference = addInsert(m_ms, x, KaGePoint3d());
  KaDbXrefMapping::mapIntoHost(pX.get(), pOther.get());
  KaDbBlockTableRecordImpl::setXRefDatabase(pX.get(), pOther.get());
  pX.release();
  const auto listed = [&] {
    // Looks for the host's record of the reference's block, whose name carries the prefix X. It
    // tells whether the reference is mapped into the host at the moment.
    return KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject().get())->has(L"X|FRAME");
  };
  ASSERT_TRUE(listed());

  // The check-in round runs first and leaves the pane at (5, 5, 0).
  for (const bool abort : {false, true})
  {
    SCOPED_TRACE(abort ? "abort" : "check in");
    KaDbObjectId lt;
    ASSERT_EQ(checkOut(lt, {pane}, reference), eOk);
    EXPECT_EQ(open(lt)->type(), 1);
    // While the edit is open the drawing has its own symbols: the copy's block is FRAME's copy, not X|FRAME.
    EXPECT_EQ(KaDbXrefIdMapping::of(pOther.get()), nullptr);
    EXPECT_FALSE(listed());
    const KaDbObjectId clone = cloneOf(lt, pane);
    EXPECT_EQ(clone.database(), m_pDb.get());
    setPosition(clone, KaGePoint3d(5, 5, 0));
    if (abort)
      ASSERT_EQ(m_pManager->abortLongTransaction(lt, false), eOk);
    else
      ASSERT_EQ(m_pManager->checkIn(lt, m_errors, false), eOk);
    // The clone is moved to (5, 5, 0) in both rounds. The abort round starts from (4, 4, 0) and
    // must end there, so an edit leaking into the source would show.
    EXPECT_EQ(positionOf(pane), abort ? KaGePoint3d(4, 4, 0) : KaGePoint3d(5, 5, 0));
    // Shown with the host's records again.
    EXPECT_NE(KaDbXrefIdMapping::of(pOther.get()), nullptr);
    EXPECT_TRUE(listed());
    // Moves the pane away from the clone's target, or the abort round could not tell a dropped
    // edit from a kept one.
    if (!abort)
      setPosition(pane, KaGePoint3d(4, 4, 0));
  }
  // Undoes the tie between X and the other drawing while that drawing is still alive.
  KaDbXRefMan::unload(KaDbBlockTableRecord::cast(x.safeOpenObject(KaDb::kForWrite).get()).get());
}

TEST_F(LongTransactions, ADrawingWithAnOpenEditAndItsManagerEndInEitherOrder)
{
  for (bool drawingFirst : {true, false})
  {
    // Uses a drawing and a manager of its own, because the order in which the fixture releases its
    // pair is fixed.
    KaDbDatabasePtr pDb = m_host.createDatabase(true);
    KaApLongTransactionManagerPtr pManager =
        KaRxObjectImpl<KaApLongTransactionManagerImpl, KaApLongTransactionManager>::createObject();
    const KaDbObjectId ms = pDb->getModelSpaceId();
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"B"));
    const KaDbObjectId block = pTable->add(pBlock.get());
    // No pointer to an object of the drawing may be left when the drawing itself is released
    // below.
    pTable.release();
    pBlock.release();
    KaDbObjectIdArray list;
    list.append(addInsert(block, KaDbObjectId(), KaGePoint3d()));
    KaDbObjectId lt;
    // The edit is left open on purpose, so that drawing and manager still know of each other when
    // the first of them goes.
    ASSERT_EQ(pManager->checkOut(lt, list, ms, m_errors, KaDbObjectId()), eOk);
    // Each end leaves the other nothing pointing at it: the drawing's reactor list, the manager's watch list.
    if (drawingFirst)
    {
      // No expectation follows: the test passes when the second release does not reach into the
      // object that went first.
      pDb.release();
      pManager.release();
    }
    else
    {
      pManager.release();
      pDb.release();
    }
  }
}

TEST_F(LongTransactions, SecondaryEntriesNoPrimaryRefersToAreMarkedRemovedBySync)
{
  // The insert's extension dictionary is copied with it: a secondary entry owned by the copy, not by the
  // destination block.
  KaDbObjectPtr pPart = m_parts[0].safeOpenObject(KaDb::kForWrite);
  // Has to exist before the check-out, so that it is copied along with the insert and enters the
  // id map.
  pPart->createExtensionDictionary();
  const KaDbObjectId dict = pPart->extensionDictionary();
  pPart.release();
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, {m_parts[0]}), eOk);
  const KaDbObjectId clone = cloneOf(lt, m_parts[0]);
  const KaDbObjectId dictCopy = cloneOf(lt, dict);
  EXPECT_EQ(workSet(lt), Ids{clone});
  // The clone and the copy of its dictionary; the default listing above leaves the dictionary out
  // as a secondary entry.
  EXPECT_EQ(workSet(lt, false, true).size(), 2u);
  EXPECT_TRUE(open(lt)->workSetHas(dictCopy));
  EXPECT_EQ(open(lt, KaDb::kForWrite)->syncWorkSet(), eOk);
  EXPECT_EQ(workSet(lt, false, true), Ids{clone});
  // Sync marks the entry of the dictionary and does not delete it, so listing the removed ones as
  // well gives two again.
  EXPECT_EQ(workSet(lt, true, true).size(), 2u);
  EXPECT_FALSE(open(lt)->workSetHas(dictCopy));
  ASSERT_EQ(m_pManager->checkIn(lt, m_errors, false), eOk);
  KaDbObjectPtr pBack = m_parts[0].safeOpenObject();
  // Even with its entry marked as removed, the source still has an extension dictionary after
  // check-in.
  EXPECT_FALSE(pBack->extensionDictionary().isNull());
}

TEST_F(LongTransactions, TheDrawOrderTravelsWithTheEdit)
{
  // The ids are taken by value because getRelativeDrawOrder sorts the list in place. A block
  // without a sort table gives an empty list, which is different from a list in unchanged order.
  auto orderOf = [](const KaDbObjectId& block, Ids ids) {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbSortentsTable> pTable = pBlock->getSortentsTable(KaDb::kForRead, false);
    if (pTable.isNull())
      return Ids{};
    pTable->getRelativeDrawOrder(ids);
    return ids;
  };
  {
    KaDbBlockTableRecordPtr pDoor = KaDbBlockTableRecord::cast(m_door.safeOpenObject(KaDb::kForWrite).get());
    // The order is the reverse of the one in which the parts were added, so that a check-out
    // ignoring the table would be noticed.
    pDoor->getSortentsTable(KaDb::kForWrite, true)->setRelativeDrawOrder({m_parts[1], m_parts[0]});
  }
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, m_parts), eOk);
  const Ids clones{cloneOf(lt, m_parts[0]), cloneOf(lt, m_parts[1])};
  // The sources are drawn second part first, and their clones must follow in the same order.
  EXPECT_EQ(orderOf(m_ms, clones), (Ids{clones[1], clones[0]}));
  // The edit puts the first part on top.
  {
    KaDbBlockTableRecordPtr pMs = KaDbBlockTableRecord::cast(m_ms.safeOpenObject(KaDb::kForWrite).get());
    pMs->getSortentsTable(KaDb::kForWrite, false)->setRelativeDrawOrder({clones[0], clones[1]});
  }
  ASSERT_EQ(m_pManager->checkIn(lt, m_errors, false), eOk);
  // The order set on the clones, first before second, has been carried back to the sources they
  // stand for.
  EXPECT_EQ(orderOf(m_door, m_parts), m_parts);
  EXPECT_TRUE(orderOf(m_ms, Ids{m_insert}).empty());
}

TEST_F(LongTransactions, RefusedCheckInsAndUnknownUndoRecordsChangeNothing)
{
  // A null id comes back as a return code, and so does an id of some other class, with the object
  // behind it untouched.
  EXPECT_EQ(m_pManager->checkIn(KaDbObjectId(), m_errors, false), eInvalidInput);
  EXPECT_EQ(m_pManager->checkIn(m_door, m_errors, false), eNotThatKindOfClass);
  EXPECT_FALSE(m_door.isErased());

  m_pDb->disableUndoRecording(false);
  KaDbObjectId lt;
  ASSERT_EQ(checkOut(lt, {m_parts[0]}), eOk);
  const KaDbObjectId clone = cloneOf(lt, m_parts[0]);
  m_pDb->startUndoRecord();
  {
    KaDbLongTransactionPtr pLt = open(lt, KaDb::kForWrite);
    KaDbUndoRecording(m_pDb.get()).forceOutput(true);
    // The first argument turns off the automatic undo output, so that the record contains what is
    // written by hand below.
    pLt->assertWriteEnabled(false, true);
    KaDbUndoFiler* pFiler = static_cast<KaDbUndoFiler*>(pLt->undoFiler());
    ASSERT_NE(pFiler, nullptr);
    pFiler->wrClass(KaDbLongTransaction::desc());
    // Writes a record under the transaction's class with a code it does not know. Undo has to pass
    // over it and leave the edit, the clone and the id map as they were.
    pFiler->wrInt16(7);
  }
  m_pDb->undo();
  EXPECT_EQ(m_pManager->currentLongTransactionFor(m_pDb.get()), lt);
  EXPECT_FALSE(clone.isErased());
  EXPECT_EQ(cloneOf(lt, m_parts[0]), clone);
  ASSERT_EQ(m_pManager->abortLongTransaction(lt, false), eOk);
}
