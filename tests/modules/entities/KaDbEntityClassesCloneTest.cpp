/*
 * Two drawings carry these tests: records, blocks and proxies are cloned from the source m_pDb
 * into the destination m_pDest, and entities move between blocks inside one drawing. A test builds
 * its layers or blocks with the fixture's helpers, asks mapping() for an id map with a
 * duplicate-record rule and a clone context, then runs the clone, bind or move. Results are read
 * back through ids: the pair the map answers, the name, the owner and the ordered entity list.
 * Undo tests turn recording on only after their blocks are built, so one undo returns to the built
 * state.
 */
#include "KaDbAttributeDefinition.h"
#include "KaDbBlockBegin.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbCircle.h"
#include "KaDbDictionary.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLine.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbProxyObject.h"
#include "KaProxyClass.h"
#include "KaProxyStuff.h"
#include "KaResultOf.h"
#include "KaDbText.h"
#include "KaEntityClassFixture.h"
#include "KaRxObjectImpl.h"

#include <vector>

// Records and blocks copied between drawings under the duplicate-record rules, and entities moved
// between blocks with their undo.
namespace
{
class RecordClone : public KaEntityClassTest
{
protected:
  // The base set-up goes first because m_pDb is used on the next line.
  void SetUp() override
  {
    KaEntityClassTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    m_pDest = newDatabase();
    kadbCreateStandardTables(m_pDest.get());
  }
  // The destination is let go before the base fixture takes down its own state, the reverse of the
  // order in SetUp.
  void TearDown() override
  {
    m_pDest.release();
    KaEntityClassTest::TearDown();
  }
  static KaDbObjectId addLayer(KaDbDatabase* pDb, const wchar_t* name)
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    return pTable->add(pLayer.get());
  }
  // The direction is fixed, from m_pDb to m_pDest. The map is given the m_pDest of the moment of
  // the call, so a test that replaces m_pDest must ask for its map afterwards.
  KaSmartPtr<KaDbIdMappingImpl> mapping(KaDb::DuplicateRecordCloning drc,
                                        KaDb::DeepCloneType context = KaDb::kDcObjects)
  {
    KaSmartPtr<KaDbIdMappingImpl> p = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    p->setOrigDb(m_pDb.get());
    p->setDestDb(m_pDest.get());
    p->setDuplicateRecordCloning(drc);
    p->setDeepCloneContext(context);
    return p;
  }
  // The source record copied into the destination's table as a clone operation ends: the pair it answers.
  KaDbIdPair cloneInto(const KaDbObjectId& source, const KaDbObjectId& table, KaDbIdMapping& map)
  {
    KaDbObjectPtr pTable = table.safeOpenObject(KaDb::kForWrite);
    KaDbObjectPtr pClone = source.safeOpenObject()->wblockClone(map, pTable.get(), true);
    // Only the key is filled in; compute() looks it up in the map and supplies the value.
    KaDbIdPair pair(source, KaDbObjectId(), false);
    // A null clone is no failure: the source was mapped onto a record the destination already has,
    // and the map holds that pair.
    if (pClone.isNull())
    {
      map.compute(pair);
      return pair;
    }
    // appendToOwner needs the pair as wblockClone left it in the map, not the bare key made above.
    map.compute(pair);
    pClone->appendToOwner(pair, pTable.get(), map);
    // Read again, so that the caller gets what the map holds once the clone has its owner.
    map.compute(pair);
    return pair;
  }
  // The cast is used unchecked, so the id must name a symbol table record; a layer and a block
  // both qualify.
  static KaString nameOf(const KaDbObjectId& id)
  {
    return KaDbSymbolTableRecord::cast(id.safeOpenObject().get())->getName();
  }
  // The block joins its table before it gets entities, so they are appended to a block that
  // already belongs to the drawing. They go in by the order of the classes given, and tests rely
  // on that: {line, circle} makes entitiesOf(id)[0] the line.
  KaDbObjectId addBlock(KaDbDatabase* pDb, const wchar_t* name, const std::vector<KaRxClass*>& classes)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    const KaDbObjectId id = pTable->add(pBlock.get());
    for (KaRxClass* pClass : classes)
      pBlock->appendKaDbEntity(KaDbObject::cast(pClass->create().get()).get());
    return id;
  }
  // The ids come in the block's own order, so comparing two of these lists checks order as well as
  // membership. The ids outlive the opened block, which makes the list usable as a snapshot across
  // an undo.
  static std::vector<KaDbObjectId> entitiesOf(const KaDbObjectId& block)
  {
    std::vector<KaDbObjectId> ids;
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
    for (KaDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }
  KaDbDatabasePtr m_pDest;
};

TEST_F(RecordClone, DuplicateNamesFollowTheRule)
{
  struct Case
  {
    const char* what;
    KaDb::DuplicateRecordCloning drc;
    // Also puts "$0$Walls" into the destination beforehand, so that the first mangled name is
    // taken.
    bool alsoMangledZero;
    const wchar_t* name;
    // Whether the pair must lead to the destination's own layer rather than to a new one.
    bool ontoExisting;
  };
  // Ignore and replace both end on the existing layer, and the spelling tells them apart: "WALLS"
  // is the destination's, "Walls" the source's. Mangling makes a second layer; its counter starts
  // at 0 and goes to 1 when "$0$Walls" is there already.
  const Case cases[] = {
      {"ignore", KaDb::kDrcIgnore, false, L"WALLS", true},
      {"replace", KaDb::kDrcReplace, false, L"Walls", true},
      {"mangle", KaDb::kDrcMangleName, false, L"$0$Walls", false},
      {"mangle past a taken name", KaDb::kDrcMangleName, true, L"$1$Walls", false},
  };
  const KaDbObjectId walls = addLayer(m_pDb.get(), L"Walls");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh destination, since layers left by an earlier one would change
    // which names are free.
    m_pDest = newDatabase();
    kadbCreateStandardTables(m_pDest.get());
    // The name differs from the source's in case only, so the cases also show that names match
    // without regard to case.
    const KaDbObjectId existing = addLayer(m_pDest.get(), L"WALLS");
    if (c.alsoMangledZero)
      addLayer(m_pDest.get(), L"$0$Walls");
    auto map = mapping(c.drc);
    const KaDbIdPair pair = cloneInto(walls, m_pDest->getLayerTableId(), *map);
    EXPECT_EQ(pair.value() == existing, c.ontoExisting);
    EXPECT_EQ(nameOf(pair.value()), KaString(c.name));
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDest->getLayerTableId().safeOpenObject().get());
    // The lookup by name must reach the same record, which shows that the table's index followed
    // the change of name.
    EXPECT_EQ(pTable->getAt(c.name), pair.value());
  }
}

TEST_F(RecordClone, NamesUnmangled)
{
  const struct
  {
    const wchar_t* name;
    // A counter between dollar signs goes with its prefix, and so does all up to a bar. "A$B" has
    // a single dollar sign and no counter, so it stays whole.
    const wchar_t* unmangled;
  } cases[] = {{L"$0$Walls", L"Walls"}, {L"XREF1|Walls", L"Walls"}, {L"A$B", L"A$B"}};
  for (const auto& c : cases)
  {
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    KaDbSymbolTableRecordImpl* pImpl = KaDbSymbolTableRecordImpl::getImpl(p.get());
    pImpl->setKeyName(c.name);
    // The call answers true for "A$B" as well, where the name does not change.
    EXPECT_TRUE(pImpl->mangleName(KaDb::kDcObjects, KaDb::kDrcUnmangleName, KaString(c.name), 0, KaString()));
    EXPECT_EQ(pImpl->getName(), KaString(c.unmangled));
  }
}

TEST_F(RecordClone, MergedRecordsOfAnExternalReferenceDependOnIt)
{
  const KaDbObjectId xref = addBlock(m_pDest.get(), L"XREF1", {});
  for (const wchar_t* name : {L"Walls", L"XREF1|Doors"})
  {
    auto map = mapping(KaDb::kDrcXrefMangleName, KaDb::kDcSymTableMerge);
    // For the plain "Walls", this block's name is the source of the "XREF1|" prefix.
    map->setInsertingXrefBlockId(xref);
    const KaDbIdPair pair = cloneInto(addLayer(m_pDb.get(), name), m_pDest->getLayerTableId(), *map);
    KaDbSymbolTableRecordPtr pMerged = KaDbSymbolTableRecord::cast(pair.value().safeOpenObject().get());
    // "Walls" becomes "XREF1|Walls", while "XREF1|Doors" has its bar already and is not prefixed a
    // second time.
    const KaString expected = KaString(name).find(L'|') >= 0 ? KaString(name) : KaString(L"XREF1|") + name;
    EXPECT_EQ(pMerged->getName(), expected);
    EXPECT_TRUE(pMerged->isDependent());
    EXPECT_TRUE(pMerged->isResolved());
  }
}

TEST_F(RecordClone, NamedBlockMapsOntoTheDestinationsAndItsEntitiesWhenTheyMatch)
{
  KaRxClass* line = KaDbLine::desc();
  KaRxClass* circle = KaDbCircle::desc();
  const KaDbObjectId door = addBlock(m_pDb.get(), L"Door", {line, circle});
  struct Case
  {
    const char* what;
    std::vector<KaRxClass*> theirs;
    bool entitiesMapped;
  };
  // The same two classes in another order do not count as a match: the block still maps onto the
  // destination's, but its entities get no pairs.
  const Case cases[] = {{"same classes", {line, circle}, true}, {"other order", {circle, line}, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    m_pDest = newDatabase();
    kadbCreateStandardTables(m_pDest.get());
    const KaDbObjectId theirs = addBlock(m_pDest.get(), L"Door", c.theirs);
    auto map = mapping(KaDb::kDrcIgnore);
    KaDbObjectPtr pTable = m_pDest->getBlockTableId().safeOpenObject(KaDb::kForWrite);
    // Null, as the destination's "Door" is used and no copy is made; the pair read below is
    // therefore not marked as cloned.
    EXPECT_TRUE(door.safeOpenObject()->wblockClone(*map, pTable.get(), true).isNull());
    KaDbIdPair pair(door, KaDbObjectId(), false);
    ASSERT_TRUE(map->compute(pair));
    EXPECT_EQ(pair.value(), theirs);
    EXPECT_FALSE(pair.isCloned());
    KaDbIdPair first(entitiesOf(door)[0], KaDbObjectId(), false);
    // compute() answers false when the map has no pair for the key, which is what the case with
    // the other order expects.
    EXPECT_EQ(map->compute(first), c.entitiesMapped);
    if (c.entitiesMapped)
      EXPECT_EQ(first.value(), entitiesOf(theirs)[0]);
  }
  // An anonymous block is never looked up by name.
  const KaDbObjectId anonymous = addBlock(m_pDb.get(), L"*U", {line});
  addBlock(m_pDest.get(), L"*U", {line});
  auto map = mapping(KaDb::kDrcIgnore);
  KaDbObjectPtr pTable = m_pDest->getBlockTableId().safeOpenObject(KaDb::kForWrite);
  // Both drawings hold a "*U", yet a clone comes back under the ignore rule, where the named block
  // above gave null.
  EXPECT_FALSE(anonymous.safeOpenObject()->wblockClone(*map, pTable.get(), true).isNull());
}

TEST_F(RecordClone, AnonymousBlockNamesTakeAndLoseTheReferenceMark)
{
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
  p->setName(KaString(L"*U"));
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
  // The second pass starts with "*U|REF" already in m_name and must leave a single mark, not
  // "*U|REF|REF".
  for (int i = 0; i < 2; ++i)
  {
    // The reference name "X" is passed but does not show up in the result: an anonymous block
    // takes the fixed mark instead.
    EXPECT_TRUE(pImpl->mangleName(KaDb::kDcSymTableMerge, KaDb::kDrcXrefMangleName, KaString(L"*U"), 0, KaString(L"X")));
    EXPECT_EQ(pImpl->m_name, KaString(L"*U|REF"));
  }
  pImpl->mangleName(KaDb::kDcObjects, KaDb::kDrcUnmangleName, pImpl->m_name, 0, KaString());
  EXPECT_EQ(pImpl->m_name, KaString(L"*U"));
  // The name with its index is kept apart from m_name, so it has to lose the mark too.
  EXPECT_EQ(pImpl->m_nameWithIndex, KaString(L"*U"));
}

TEST_F(RecordClone, EntitiesMoveBetweenBlocksAndBackWithUndo)
{
  const KaDbObjectId source = addBlock(m_pDb.get(), L"S", {KaDbLine::desc(), KaDbAttributeDefinition::desc(), KaDbCircle::desc()});
  const KaDbObjectId target = addBlock(m_pDb.get(), L"T", {KaDbText::desc()});
  const std::vector<KaDbObjectId> before = entitiesOf(source);
  KaDbObjectIdArray moving;
  // The attribute definition and the circle move, and the line stays behind. The attribute
  // definition is among them so that the target's flag has to change as well.
  moving.append(before[1]);
  moving.append(before[2]);
  // The argument is a "disable" switch, so false turns recording on. Done before the blocks were
  // built, it would have put their making within reach of the undo.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  {
    // The inner scope closes the target before its list is read back through its id.
    KaDbBlockTableRecordPtr pTarget = KaDbBlockTableRecord::cast(target.safeOpenObject(KaDb::kForWrite).get());
    ASSERT_EQ(pTarget->assumeOwnershipOf(moving), eOk);
    EXPECT_TRUE(pTarget->hasAttributeDefinitions());
  }
  EXPECT_EQ(entitiesOf(source), std::vector<KaDbObjectId>{before[0]});
  // The target's own text and the two that moved.
  EXPECT_EQ(entitiesOf(target).size(), 3u);
  EXPECT_EQ(before[2].safeOpenObject()->ownerId(), target);
  // Moving what the block owns already changes nothing.
  EXPECT_EQ(KaDbBlockTableRecord::cast(target.safeOpenObject(KaDb::kForWrite).get())->assumeOwnershipOf(moving), eOk);

  // No new undo record was started after the first move, so this single undo spans the repeated
  // call too.
  m_pDb->undo();
  // The whole list is compared, so the two must return to their old places behind the line and not
  // merely to the block.
  EXPECT_EQ(entitiesOf(source), before);
  EXPECT_EQ(entitiesOf(target).size(), 1u);
  EXPECT_EQ(before[1].safeOpenObject()->ownerId(), source);
  EXPECT_FALSE(KaDbBlockTableRecord::cast(target.safeOpenObject().get())->hasAttributeDefinitions());
}

TEST_F(RecordClone, MovesRefusedLeaveEverythingInPlace)
{
  const KaDbObjectId source = addBlock(m_pDb.get(), L"S", {KaDbLine::desc()});
  const KaDbObjectId target = addBlock(m_pDb.get(), L"T", {});
  const KaDbObjectId line = entitiesOf(source)[0];
  // The block begin belongs to the source block but is not among its entities, so it needs its own
  // way in.
  const KaDbObjectId begin = KaDbBlockTableRecord::cast(source.safeOpenObject(KaDb::kForWrite).get())->openBlockBegin()->objectId();
  const KaDbObjectId dictionary = m_pDb->addKaDbObject(KaDbDictionary::createObject().get());
  const KaDbObjectId foreign = entitiesOf(addBlock(m_pDest.get(), L"F", {KaDbLine::desc()}))[0];
  struct Case
  {
    const char* what;
    KaDbObjectId id;
    KaResult result;
  };
  const Case cases[] = {{"block begin", begin, static_cast<KaResult>(25)},
                        {"no entity", dictionary, static_cast<KaResult>(101)},
                        {"other drawing", foreign, eWrongDatabase}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaDbObjectIdArray ids;
    // The movable line comes ahead of the refused id on purpose: had the move worked id by id, the
    // line would have changed owner before the refusal.
    ids.append(line);
    ids.append(c.id);
    EXPECT_EQ(KaDbBlockTableRecord::cast(target.safeOpenObject(KaDb::kForWrite).get())->assumeOwnershipOf(ids), c.result);
    EXPECT_EQ(line.safeOpenObject()->ownerId(), source);
  }
  // A block that was never added to a drawing cannot take entities, not even the line that is fine
  // by itself.
  KaDbBlockTableRecordPtr pLoose = KaDbBlockTableRecord::createObject();
  KaDbObjectIdArray ids;
  ids.append(line);
  EXPECT_EQ(pLoose->assumeOwnershipOf(ids), static_cast<KaResult>(74));
}

// A bind records the block's list before it changes it: undo brings that list back, redo the bound one.
TEST_F(RecordClone, UndoOfABindBringsItsListBack)
{
  const KaDbObjectId block = addBlock(m_pDb.get(), L"XREF1", {KaDbLine::desc(), KaDbCircle::desc(), KaDbText::desc()});
  const std::vector<KaDbObjectId> before = entitiesOf(block);
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get());
    // This must come before the removal, as it records the list as it stands: three ids here,
    // against two after the circle is taken out.
    KaDbBlockTableRecordImpl::writeXrefBindUndo(pBlock.get());
    KaDbBlockTableRecordImpl::getImpl(pBlock.get())->remove(before[1]);
  }
  const std::vector<KaDbObjectId> bound = entitiesOf(block);
  ASSERT_EQ(bound, (std::vector<KaDbObjectId>{before[0], before[2]}));
  m_pDb->undo();
  EXPECT_EQ(entitiesOf(block), before);
  ASSERT_TRUE(m_pDb->hasRedo());
  m_pDb->redo();
  EXPECT_EQ(entitiesOf(block), bound);
  // A block of no drawing has no list of ids to record.
  KaDbBlockTableRecordPtr pLoose = KaDbBlockTableRecord::createObject();
  EXPECT_NO_THROW(KaDbBlockTableRecordImpl::writeXrefBindUndo(pLoose.get()));
}

TEST_F(RecordClone, UndoOfAnAppendDropsTheLastEntityAndRestoresTheFlag)
{
  const KaDbObjectId block = addBlock(m_pDb.get(), L"S", {KaDbLine::desc()});
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  // The opened block is a temporary that closes at the end of the statement, so the reads below
  // see the finished append.
  KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get())
      ->appendKaDbEntity(KaDbAttributeDefinition::createObject().get());
  EXPECT_EQ(entitiesOf(block).size(), 2u);
  m_pDb->undo();
  EXPECT_EQ(entitiesOf(block).size(), 1u);
  // The attribute definition was the only one in the block, so the flag has to fall with it.
  EXPECT_FALSE(KaDbBlockTableRecord::cast(block.safeOpenObject().get())->hasAttributeDefinitions());
}
} // namespace

namespace
{
TEST_F(RecordClone, BoundNamesTakeTheReferenceNameAndACounter)
{
  const KaDbObjectId xref = addBlock(m_pDest.get(), L"XREF1", {});
  // Takes counter 0, so that the bound "XREF1|Walls" must end as "XREF1$1$Walls".
  addLayer(m_pDest.get(), L"XREF1$0$Walls");
  const KaDbObjectId key = addLayer(m_pDb.get(), L"Walls");
  const KaDbObjectId star = addLayer(m_pDb.get(), L"Stays");
  const KaDbObjectId record = addLayer(m_pDest.get(), L"XREF1|Walls");
  auto map = mapping(KaDb::kDrcXrefMangleName, KaDb::kDcXrefBind);
  map->setInsertingXrefBlockId(xref);
  // A second map that the bind fills: afterwards it holds the bound record under its own id, as
  // the lookup below checks.
  auto xrefMap = mapping(KaDb::kDrcIgnore);
  {
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(record.safeOpenObject(KaDb::kForWrite).get());
    // Key and value are in different drawings: the key is the source's layer, the value the
    // dependent layer in the destination that is to be bound.
    KaDbIdPair pair(key, record, true);
    KaDbSymbolTableRecordImpl::getImpl(pRecord.get())->bindXrefRecord(pRecord.get(), pair, *map, *xrefMap);
    EXPECT_EQ(pRecord->getName(), KaString(L"XREF1$1$Walls"));
  }
  KaDbIdPair own(record, KaDbObjectId(), false);
  EXPECT_TRUE(xrefMap->compute(own));
  EXPECT_EQ(own.value(), record);
  // Without the mangle rule the key's name is taken over; one the table has maps onto that record.
  auto plain = mapping(KaDb::kDrcIgnore, KaDb::kDcXrefBind);
  plain->setInsertingXrefBlockId(xref);
  const KaDbObjectId taken = addLayer(m_pDest.get(), L"Stays");
  const KaDbObjectId other = addLayer(m_pDest.get(), L"XREF1|Stays");
  KaDbSymbolTableRecordPtr pOther = KaDbSymbolTableRecord::cast(other.safeOpenObject(KaDb::kForWrite).get());
  KaDbIdPair pair(star, other, true);
  KaDbSymbolTableRecordImpl::getImpl(pOther.get())->bindXrefRecord(pOther.get(), pair, *plain, *xrefMap);
  // "Stays" is in the table already, so the bind changes the caller's pair to that layer instead
  // of renaming the dependent one.
  EXPECT_EQ(pair.value(), taken);
  // The layer that is no longer needed passes from the layer table to the database itself, and the
  // table stops listing it.
  EXPECT_EQ(pOther->ownerId(), m_pDest->objectId());
  KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(m_pDest->getLayerTableId().safeOpenObject().get());
  EXPECT_FALSE(pLayers->has(other));
  EXPECT_EQ(pLayers->getAt(L"Stays"), taken);
}

TEST_F(RecordClone, BarsGiveWayToTheFirstFreeCounter)
{
  addLayer(m_pDest.get(), L"X$0$Walls");
  const KaDbObjectId id = addLayer(m_pDest.get(), L"X|Walls");
  KaDbSymbolTableRecordPtr p = KaDbSymbolTableRecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
  // The table's id tells where to look for taken names: "X|Walls" would become "X$0$Walls", which
  // exists, so the counter goes to 1.
  KaDbSymbolTableRecordImpl::getImpl(p.get())->mangleNameBar(m_pDest->getLayerTableId());
  EXPECT_EQ(p->getName(), KaString(L"X$1$Walls"));
}

TEST_F(RecordClone, BlockCopiesAndSwapsKeepTheirOwnLists)
{
  const KaDbObjectId a = addBlock(m_pDb.get(), L"A", {KaDbLine::desc(), KaDbCircle::desc()});
  const KaDbObjectId b = addBlock(m_pDb.get(), L"B", {KaDbText::desc()});
  {
    KaDbBlockTableRecordPtr pB = KaDbBlockTableRecord::cast(b.safeOpenObject(KaDb::kForWrite).get());
    // The reference is recorded on B alone, which lets the checks after the swap show where it
    // went.
    KaDbBlockTableRecordImpl::getImpl(pB.get())->addReferenceId(entitiesOf(a)[0]);
    KaDbBlockTableRecordPtr pA = KaDbBlockTableRecord::cast(a.safeOpenObject(KaDb::kForWrite).get());
    pA->swapIdWith(b);
    // After the swap pA answers to B's id. The list of references stays with the id and so is now
    // found on pA, while the line and the circle stay with the object.
    EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pA.get())->m_references.size(), 1u);
    EXPECT_TRUE(KaDbBlockTableRecordImpl::getImpl(pB.get())->m_references.empty());
  }
  KaDbBlockTableRecordPtr pCopy = KaDbBlockTableRecord::cast(KaDbBlockTableRecord::desc()->create().get());
  pCopy->copyFrom(b.safeOpenObject().get()); // the record that holds the line and the circle now
  auto* pList = KaDbBlockTableRecordImpl::getImpl(pCopy.get());
  ASSERT_EQ(pList->slotCount(), 2u);
  // The copy belongs to no drawing, so its slots hold the entities themselves, and those have no
  // ids.
  EXPECT_FALSE(pList->slotAt(0).object().isNull());
  EXPECT_TRUE(pList->slotAt(0).object()->objectId().isNull());
}
} // namespace

// A proxy copied into another drawing stands for its class under that drawing's number for it (the
// class joins that drawing's list); one whose number names no class is refused before anything is added.
TEST_F(RecordClone, ProxyCopiedIntoAnotherDrawingTakesThatDrawingsClassNumber)
{
  // The new object is attached, so the smart pointer takes over the reference it was born with
  // instead of adding another.
  auto record = [](const wchar_t* name) {
    KaSmartPtr<KaProxyClass> p(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    p->setName(name);
    p->setDxfName(KaString(name).makeUpper());
    return p;
  };
  kaDbAppendClass(m_pDb.get(), record(L"AcDbFirst").get(), false);
  kaDbAppendClass(m_pDb.get(), record(L"AcDbMine").get(), false);
  kaDbAppendClass(m_pDest.get(), record(L"AcDbOther").get(), false);
  // Numbers belong to one drawing's class list, so they are looked up by name in each drawing and
  // not compared across the two.
  const int sourceNumber = KaDbDatabaseFiling(m_pDb.get()).classNumberOf(L"AcDbMine");
  ASSERT_GE(sourceNumber, 500);
  auto addDictionary = [](KaDbDatabase* pDb) {
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    pDb->addKaDbObject(p.get());
    return p;
  };
  KaDbDictionaryPtr pSourceDict = addDictionary(m_pDb.get());
  KaDbDictionaryPtr pDestDict = addDictionary(m_pDest.get());
  KaDbProxyObjectPtr pProxy = KaDbProxyObject::createObject();
  KaBinaryData data;
  data.resize(2);
  ASSERT_EQ(pProxy->setData(sourceNumber, data, 16, 0), eOk);
  pSourceDict->setAt(L"P", pProxy.get());
  KaDbProxyObjectPtr pStray = KaDbProxyObject::createObject();
  // "AcDbMine" was the last class appended to the source, so a number seven past its own names no
  // class there.
  ASSERT_EQ(pStray->setData(sourceNumber + 7, data, 16, 0), eOk);
  pSourceDict->setAt(L"Q", pStray.get());

  KaSmartPtr<KaDbIdMappingImpl> map = mapping(KaDb::kDrcIgnore);
  KaDbProxyObjectPtr pClone = KaDbProxyObject::cast(pProxy->wblockClone(*map, pDestDict.get(), true).get());
  ASSERT_FALSE(pClone.isNull());
  const int destNumber = KaDbDatabaseFiling(m_pDest.get()).classNumberOf(L"AcDbMine");
  ASSERT_GE(destNumber, 500);
  EXPECT_EQ(pClone->applicationClassId(), destNumber);
  EXPECT_EQ(KaDbDatabaseFiling(m_pDest.get()).classOfNumber(destNumber)->dxfName(), KaString(L"ACDBMINE"));
  // Only the clone is renumbered; the proxy in the source keeps its number.
  EXPECT_EQ(pProxy->applicationClassId(), sourceNumber);

  // Counted just before the refused clone, so that an object added ahead of the refusal would show
  // up.
  const KaUInt64 before = m_pDest->approxNumObjects();
  EXPECT_EQ(kaResultOf([&] { pStray->wblockClone(*map, pDestDict.get(), true); }), eInvalidInput);
  EXPECT_EQ(m_pDest->approxNumObjects(), before);

  // A class record of a class the process lacks makes a proxy that knows the record.
  KaSmartPtr<KaProxyClass> pMine = record(L"AcDbNotInThisProcess");
  KaDbProxyObjectPtr pMade = KaDbProxyObject::cast(pMine->create().get());
  ASSERT_FALSE(pMade.isNull());
  // The pointers are compared: the proxy holds the very record that made it, not an equal one.
  EXPECT_EQ(KaProxyStuff::of(pMade.get())->originalClass(), pMine.get());
}
