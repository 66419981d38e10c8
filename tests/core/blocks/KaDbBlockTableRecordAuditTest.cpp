/*
 * Checks the audit of block records by damaging a sound block and counting what is reported and
 * repaired. The fixture files an empty block table with the drawing, add() puts complete blocks
 * into it, and audit() runs one check with fixing off or on and returns the errors and fixes.
 * Further tests look blocks up by name, and send settings and names through decomposeObject and
 * composeForLoad as saving to an older version and loading from it would. The last one audits the
 * inserts of the whole drawing for cycles.
 */
#include "../tables/KaTablesFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbSymUtil.h"
#include "KaDbXrecord.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// The block record's audit (markers, draw-order entry, anonymous flag), its name check, and what it answers
// about its state.
namespace
{
class BlockAudit : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    m_pTable = KaDbBlockTable::createObject();
    // The table must be filed with the drawing, because auditInsertCycles is later handed only the
    // database and has to reach the blocks from there.
    KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kBlockTable) = m_pDb->addKaDbObject(m_pTable.get());
  }
  void TearDown() override
  {
    // The fixture holds the table in a member, which would otherwise keep it past the base
    // fixture's teardown.
    m_pTable.release();
    KaTablesTest::TearDown();
  }
  // Both markers are made once the record is in the table. A block from here audits with no
  // errors, and the counts expected in the tests rest on that.
  KaDbObjectId add(const wchar_t* name)
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(name);
    const KaDbObjectId id = m_pTable->add(p.get());
    p->openBlockBegin();
    p->openBlockEnd();
    return id;
  }
  // The pointers that opened the record end with the statement, so the raw pointer relies on the
  // drawing keeping the record in memory.
  static KaDbBlockTableRecordImpl* impl(const KaDbObjectId& id)
  {
    return KaDbBlockTableRecordImpl::getImpl(KaDbBlockTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get()).get());
  }
  // Gives errors first and fixes second. The info is new for each call, so counts do not add up
  // across calls: a fault met with fixing off gives (1, 0), with fixing on (1, 1), and (0, 0) once
  // it is repaired. With name set, verifyName runs instead of the full audit.
  static std::pair<int, int> audit(const KaDbObjectId& id, bool fix, bool name = false)
  {
    KaDbAuditInfo info;
    info.setFixErrors(fix);
    if (name)
      impl(id)->verifyName(&info);
    else
      impl(id)->audit(&info);
    return {info.numErrors(), info.numFixes()};
  }

  KaDbBlockTablePtr m_pTable;
};

TEST_F(BlockAudit, MarkersMissingOrErasedAreMade)
{
  const KaDbObjectId door = add(L"Door");
  EXPECT_EQ(audit(door, true), std::make_pair(0, 0));
  impl(door)->m_blockBeginId.setNull();
  EXPECT_EQ(audit(door, false), std::make_pair(1, 0));
  // A run without fixing must only report, so the id is still null and the next run meets the same
  // fault.
  EXPECT_TRUE(impl(door)->m_blockBeginId.isNull());
  EXPECT_EQ(audit(door, true), std::make_pair(1, 1));
  const KaDbObjectId begin = impl(door)->m_blockBeginId;
  ASSERT_FALSE(begin.isNull());
  EXPECT_EQ(begin.safeOpenObject()->ownerId(), door);
  const KaDbObjectId end = impl(door)->m_blockEndId;
  // An erased marker counts as one error just as a missing one does, but it is brought back rather
  // than replaced: the id taken before the erase is live again afterwards.
  end.safeOpenObject(KaDb::kForWrite)->erase();
  EXPECT_EQ(audit(door, true), std::make_pair(1, 1));
  EXPECT_FALSE(end.isErased());
  EXPECT_EQ(audit(door, true), std::make_pair(0, 0));
}

TEST_F(BlockAudit, AnonymousFlagFollowsTheName)
{
  // The name alone decides. A star with something behind it makes a name anonymous, as in *U3 and
  // *A, but the space names do not count, even in capitals or with a number behind, and neither
  // does a star alone.
  struct Row
  {
    const wchar_t* name;
    bool anonymous;
  } const rows[] = {{L"*Model_Space", false}, {L"*MODEL_SPACE", false}, {L"*Paper_Space", false},
                    {L"*Paper_Space7", false}, {L"*U3", true}, {L"*A", true}, {L"*", false}, {L"Door", false}};
  for (const Row& r : rows)
    EXPECT_EQ(KaDbBlockTableRecordImpl::shouldBeAnonymous(KaString(r.name)), r.anonymous) << KaString(r.name).c_str();
  const KaDbObjectId door = add(L"Door");
  // The flag now contradicts the name Door. The audit trusts the name and clears the flag.
  impl(door)->setFlag(KaDbBlockTableRecordImpl::kAnonymous, true);
  EXPECT_EQ(audit(door, true), std::make_pair(1, 1));
  EXPECT_FALSE(impl(door)->isFlagSet(KaDbBlockTableRecordImpl::kAnonymous));
}

TEST_F(BlockAudit, ADrawOrderEntryOfAnotherClassIsRemoved)
{
  const KaDbObjectId door = add(L"Door");
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get());
  p->createExtensionDictionary();
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  // An Xrecord sits under the key where the audit expects a draw-order table, so the entry exists
  // but has the wrong class.
  pDict->setAt(KaString(L"ACAD_SORTENTS"), KaDbXrecord::createObject().get());
  EXPECT_EQ(audit(door, false), std::make_pair(1, 0));
  EXPECT_EQ(audit(door, true), std::make_pair(1, 1));
  EXPECT_FALSE(pDict->has(KaString(L"ACAD_SORTENTS")));
  // Passing true has the table made when it is absent, so the last audit judges an entry of the
  // right class and not just an empty place.
  p->getSortentsTable(KaDb::kForRead, true);
  EXPECT_EQ(audit(door, true), std::make_pair(0, 0));
}

TEST_F(BlockAudit, AnEntityListedTwiceIsRemovedOnce)
{
  // A block holds objects of any class: only the second entry of the entity is reported.
  const KaDbObjectId door = add(L"Door");
  // The Xrecord is owned by the block but is no entity. It must survive the audit, which shows
  // that the class of an object is not what gets an entry removed.
  const KaDbObjectId xrecord = m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), door);
  KaDbObjectId insert;
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get());
    insert = p->appendKaDbEntity(KaDbBlockReference::createObject().get());
    // appendLoadedId takes an id as it comes, even one already listed. The list becomes insert,
    // xrecord, insert: three slots for two objects.
    KaDbBlockTableRecordImpl::getImpl(p.get())->appendLoadedId(xrecord);
    KaDbBlockTableRecordImpl::getImpl(p.get())->appendLoadedId(insert);
  }
  EXPECT_EQ(impl(door)->slotCount(), 3u);
  EXPECT_EQ(audit(door, false), std::make_pair(1, 0));
  EXPECT_EQ(impl(door)->slotCount(), 3u);
  {
    // The entity open elsewhere is judged alike.
    KaDbObjectPtr pOpen = insert.safeOpenObject(KaDb::kForWrite);
    EXPECT_EQ(audit(door, false), std::make_pair(1, 0));
  }
  EXPECT_EQ(audit(door, true), std::make_pair(1, 1));
  ASSERT_EQ(impl(door)->slotCount(), 2u);
  // The first entry of the insert stays and the later one goes, so the order of the remaining
  // objects does not change.
  EXPECT_EQ(impl(door)->slotAt(0).id(), insert);
  EXPECT_EQ(impl(door)->slotAt(1).id(), xrecord);
  EXPECT_EQ(audit(door, true), std::make_pair(0, 0));
}

TEST_F(BlockAudit, BlockNamesAreReadInPlaceAndFoundByName)
{
  const KaDbObjectId model = add(L"*Model_Space");
  const KaDbObjectId door = add(L"Door");
  const KaDbObjectId anonymous = add(L"*U");
  // Adding a block as *U gives it a longer name, so the test reads the name back from the record
  // instead of assuming one.
  const KaString indexed = impl(anonymous)->getName();
  ASSERT_GT(indexed.getLength(), 2);
  EXPECT_EQ(KaDbSymUtil::getSymbolName(anonymous), indexed);
  EXPECT_EQ(KaDbSymUtil::getSymbolName(model), KaString(L"*Model_Space"));
  EXPECT_EQ(KaDbSymUtil::getSymbolName(impl(door)->m_blockBeginId), KaString()); // no symbol table record
  // Lookup ignores case, for ordinary names and for the space names alike.
  EXPECT_EQ(m_pTable->getAt(L"DOOR"), door);
  EXPECT_EQ(m_pTable->getAt(indexed.c_str()), anonymous);
  EXPECT_EQ(m_pTable->getAt(L"*MODEL_SPACE"), model);
  EXPECT_TRUE(m_pTable->getAt(L"").isNull());
  {
    // Renamed while open: the name and the lookups follow at once.
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get());
    p->setName(L"Window");
    EXPECT_EQ(KaDbSymUtil::getSymbolName(door), KaString(L"Window"));
  }
  EXPECT_TRUE(m_pTable->getAt(L"Door").isNull());
  EXPECT_EQ(m_pTable->getAt(L"window"), door);
  door.safeOpenObject(KaDb::kForWrite)->erase();
  EXPECT_TRUE(m_pTable->getAt(L"Window").isNull());
  // An erased block is hidden from a plain lookup. The second argument lets it be found, and its
  // name can still be read from the id.
  EXPECT_EQ(m_pTable->getAt(L"Window", true), door);
  EXPECT_EQ(KaDbSymUtil::getSymbolName(door), KaString(L"Window"));
}

TEST_F(BlockAudit, NameCheckCutsAnonymousPrefixes)
{
  // The letter behind the star decides what is left. *Dabc is cut to *D, while *Mx and *Pz become
  // *N. A name with a bar in it and the paper space names stay whole, and *D has nothing to cut.
  struct Row
  {
    const wchar_t* stored;
    const wchar_t* after;
  } const rows[] = {{L"*Mx", L"*N"}, {L"*Dabc", L"*D"}, {L"*D", L"*D"}, {L"*X|ABC", L"*X|ABC"}, {L"*Paper_Space", L"*Paper_Space"},
                    {L"*PAPER_SPACE0", L"*PAPER_SPACE0"}, {L"*Pz", L"*N"}};
  for (const Row& r : rows)
  {
    const KaDbObjectId id = add(L"Block");
    // The field is set directly, past setName and the table, so the check meets the name exactly
    // as the row has it.
    impl(id)->m_name = KaString(r.stored);
    const bool changes = KaString(r.stored) != KaString(r.after);
    EXPECT_EQ(audit(id, true, true), std::make_pair(changes ? 1 : 0, changes ? 1 : 0)) << KaString(r.stored).c_str();
    EXPECT_EQ(impl(id)->m_name, KaString(r.after));
    // The next row adds a block named Block again, so this one is erased first.
    id.safeOpenObject(KaDb::kForWrite)->erase();
  }
}

TEST_F(BlockAudit, XrefStateAndEmptyNames)
{
  const KaDbObjectId door = add(L"Door");
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get());
  EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfNotAnXref);
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
  // The states are added one after another and xrefStatus is read after each. The xref flag alone
  // answers unreferenced, a missing file then takes over, and unloading takes over from that.
  pImpl->setFlag(KaDbBlockTableRecordImpl::kXref, true);
  EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfUnreferenced);
  pImpl->setFlags(KaDbBlockTableRecordImpl::kXrefFileNotFound, KaDbBlockTableRecordImpl::kXrefFileNotFound);
  EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfFileNotFound);
  p->setIsUnloaded(true);
  EXPECT_EQ(p->xrefStatus(), KaDbBlockTableRecord::kXrfUnloaded);
  EXPECT_EQ(p->xrefDatabase(), nullptr);
  // An empty name is refused with a result code, and the name the block had must still be there
  // afterwards.
  EXPECT_EQ(codeOf([&] { pImpl->setNameFromDXF(KaString(), KaDb::kDHL_2018); }), static_cast<KaResult>(106));
  EXPECT_EQ(pImpl->getName(), KaString(L"Door"));
}
TEST_F(BlockAudit, OlderVersionsKeepExplodableScalingAndUnitsBeside)
{
  const KaDbObjectId door = add(L"Door");
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get());
  // The three values differ from those set before the load below, so a value that failed to come
  // back would show.
  p->setExplodable(false);
  p->setBlockScaling(KaDbBlockTableRecord::kUniform);
  p->setBlockInsertUnits(4);
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
  // Without round-trip data they are named as left out.
  pImpl->decomposeObject(p.get(), KaDb::kDxf, KaDb::kDHL_2000);
  ASSERT_EQ(m_host.texts.size(), 1u);
  // find gives a position, so zero or more means that the message holds this text.
  EXPECT_GE(m_host.texts[0].find(L"insert units, explodable and scaling left out"), 0);
  EXPECT_TRUE(p->extensionDictionary().isNull());
  m_host.roundTrip = true;
  pImpl->decomposeObject(p.get(), KaDb::kDxf, KaDb::kDHL_2000);
  // The count stays at 1: with round-trip data on, the settings go into the extension dictionary
  // and nothing is reported as left out.
  EXPECT_EQ(m_host.texts.size(), 1u);
  ASSERT_FALSE(p->extensionDictionary().isNull());
  EXPECT_EQ(KaDbBlockTableRecordImpl::getBlockInsertUnits(p.get()), 4);
  // As a file of that version gives them back: the fields start from their defaults.
  p->setExplodable(true);
  p->setBlockScaling(KaDbBlockTableRecord::kAny);
  p->setBlockInsertUnits(0);
  pImpl->composeForLoad(p.get(), KaDb::kDxf, KaDb::kDHL_2000);
  // The fields were reset just before the load, so these values can come only from the stored
  // data.
  EXPECT_FALSE(p->explodable());
  EXPECT_EQ(p->blockScaling(), KaDbBlockTableRecord::kUniform);
  EXPECT_EQ(p->blockInsertUnits(), 4);
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject().get());
  KaDbDictionaryPtr pData = KaDbDictionary::cast(pXDict->getAt(L"AcDbBlockTableRecordData", KaDb::kForRead).get());
  ASSERT_FALSE(pData.isNull());
  EXPECT_FALSE(pData->has(KaString(L"Edit")));
}

TEST_F(BlockAudit, LoadFromOlderVersionsDropsTheirEntries)
{
  const KaDbObjectId door = add(L"Door");
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get());
  p->createExtensionDictionary();
  {
    // The scope closes the dictionary before the load, which is going to remove it.
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    pXDict->setAt(KaString(L"ACAD_BLKREFS"), KaDbXrecord::createObject().get());
  }
  // A layout id that names something else is cleared.
  p->setLayoutId(door);
  KaDbBlockTableRecordImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_R14);
  // The dropped entry was the only one, so the extension dictionary goes with it. Either a null id
  // or an erased dictionary is accepted.
  EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
  EXPECT_TRUE(p->getLayoutId().isNull());
}
} // namespace

namespace
{
// A named dynamic block is written anonymous to versions that cannot name one, its name in its true-name
// data, and takes the name back when read.
TEST_F(BlockAudit, DynamicBlockIsWrittenAnonymousBefore2010)
{
  struct Case
  {
    KaDb::DwgVersion version;
    bool dynamic;
    bool anonymous;
  };
  // Only a dynamic block written to 2007 or earlier changes its name, which is the first two rows.
  // The other two each miss one of the conditions.
  const Case cases[] = {{KaDb::kDHL_2007, true, true},
                        {KaDb::kDHL_2000, true, true},
                        {KaDb::kDHL_2010, true, false},
                        {KaDb::kDHL_2007, false, false}};
  int n = 0;
  for (const Case& c : cases)
  {
    // The blocks stay in the table from case to case, so the number keeps their names apart:
    // Door0, Door1 and so on.
    const std::wstring name = L"Door" + std::to_wstring(n++);
    const KaDbObjectId door = add(name.c_str());
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(door.safeOpenObject(KaDb::kForWrite).get());
    if (c.dynamic)
    {
      p->createExtensionDictionary();
      KaDbDictionaryPtr pXDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
      // This entry is what marks the block as dynamic; the row without it keeps its name even for
      // 2007.
      pXDict->setAt(KaString(L"ACAD_ENHANCEDBLOCK"), KaDbXrecord::createObject().get());
    }
    KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"AcDbDynamicBlockTrueName"));
    // An older true name is put there first. It tells the cases apart: it must be overwritten when
    // the block is written anonymous, and left as Old otherwise.
    pChain->setNext(KaResBuf::newRb(1000, KaString(L"Old")).get());
    p->setXData(pChain.get());
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
    pImpl->decomposeObject(p.get(), KaDb::kDwg, c.version);
    const KaString saved = p->getName();
    EXPECT_EQ(saved.c_str()[0] == L'*', c.anonymous) << name;
    EXPECT_EQ(p->isAnonymous(), c.anonymous) << name;
    const KaString kept = p->xData(L"AcDbDynamicBlockTrueName")->next()->getString();
    EXPECT_EQ(kept, c.dynamic && c.version <= KaDb::kDHL_2007 ? KaString(name.c_str()) : KaString(L"Old")) << name;
    if (!c.anonymous)
      continue;
    // The table has to follow the change of name, so the block is found under its anonymous name
    // until the load gives the real one back.
    EXPECT_EQ(m_pTable->getAt(saved.c_str()), door);
    pImpl->composeForLoad(p.get(), KaDb::kDwg, c.version);
    EXPECT_EQ(p->getName(), KaString(name.c_str()));
    EXPECT_FALSE(p->isAnonymous());
  }
}

TEST_F(BlockAudit, ScaleOfALayerAndDecompositionData)
{
  KaDbXrecordPtr pOther = KaDbXrecord::createObject();
  const KaDbObjectId plain = m_pDb->addKaDbObject(pOther.get());
  // The object has no extension dictionary yet, so there is no scale to find and the answer is
  // null.
  EXPECT_TRUE(kadbGetScaleFromLayer(plain).isNull());
  // A layer made for a scale that is gone comes back as a layer like any other.
  {
    KaDbObjectPtr p = plain.safeOpenObject(KaDb::kForWrite);
    p->createExtensionDictionary();
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    KaDbXrecordPtr pInfo = KaDbXrecord::createObject();
    pDict->setAt(KaString(L"ASDK_XREC_ANNO_SCALE_INFO"), pInfo.get());
    // The reference to the scale is a null id, which is how a scale that is gone looks here.
    KaResBufPtr pChain = KaResBuf::newRb(340, KaDbObjectId());
    pInfo->setFromRbChain(pChain.get(), m_pDb.get());
    p->erase();
  }
  // The call does more than answer: it also brings the erased object back, so it cannot be treated
  // as a plain read.
  EXPECT_TRUE(kadbGetScaleFromLayer(plain).isNull());
  EXPECT_FALSE(plain.isErased());
  EXPECT_TRUE(kadbGetDecompositionXdata(nullptr).isNull());
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  EXPECT_TRUE(kadbGetDecompositionXdata(KaDbObjectImpl::getImpl(pInsert.get())).isNull());
}
} // namespace

// Inserts that put a block into itself, directly or through others, are named; fixing erases each one that
// closes such a cycle and keeps every other insert.
TEST_F(BlockAudit, InsertsThatPutABlockIntoItselfAreRemoved)
{
  class Lines : public KaDbAuditInfo
  {
  public:
    using KaDbAuditInfo::printError;
    // Keeps the value and fix texts for comparison. The using line above keeps the other overloads
    // of printError visible, which this override would hide. The error count does not depend on
    // the base version of this overload, which is not called here.
    void printError(const KaString&, const KaString& value, const KaString&, const KaString& fix) override
    {
      lines.push_back(value + L"; " + fix);
    }
    std::vector<KaString> lines;
  };
  std::map<std::wstring, KaDbObjectId> blocks;
  for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E", L"F", L"G"})
    blocks[name] = add(name);
  const auto insert = [&](const wchar_t* into, const wchar_t* shown) {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(blocks[into].safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(blocks[shown]);
    const KaDbObjectId id = p->appendKaDbEntity(pInsert.get());
    // setBlockTableRecord ran before the insert was in the drawing, so the insert is entered here
    // by hand in the list of the block it shows.
    KaDbBlockTableRecordImpl::getImpl(KaDbBlockTableRecord::cast(blocks[shown].safeOpenObject(KaDb::kForWrite).get()).get())
        ->addReferenceId(id);
    return id;
  };
  const KaDbObjectId self = insert(L"A", L"A");
  // These inserts must outlast the audit. Block D is shown by both A and B, which is sharing and
  // no cycle.
  const KaDbObjectId kept[] = {insert(L"A", L"D"), insert(L"B", L"C"), insert(L"E", L"F"), insert(L"F", L"G"),
                               insert(L"B", L"D")};
  const KaDbObjectId back = insert(L"C", L"B");
  // E shows F, F shows G, and this insert in G shows E again. Only this one closes the cycle, so
  // erasing it is enough and the inserts in E and F stay.
  const KaDbObjectId around = insert(L"G", L"E");

  // The reporting run has to come first: it leaves the inserts alone, so the fixing run finds the
  // same three cycles. Afterwards none would be left to report.
  for (const bool fix : {false, true})
  {
    Lines info;
    info.setFixErrors(fix);
    KaDbBlockTableRecordImpl::auditInsertCycles(m_pDb.get(), &info);
    EXPECT_EQ(info.numErrors(), 3);
    EXPECT_EQ(info.numFixes(), fix ? 3 : 0);
    // Without fixing the fix text is empty, so the expected lines end right after the semicolon
    // and blank.
    const KaString removed = fix ? KaString(L"Removed") : KaString();
    EXPECT_EQ(info.lines, (std::vector<KaString>{L"Block \"A\" inserted in itself; " + removed,
                                                 L"Block \"B\" inserted in \"C\", which it inserts; " + removed,
                                                 L"Block \"E\" inserted in \"G\", which it inserts through \"F\"; " + removed}));
    for (const KaDbObjectId& id : {self, back, around})
      EXPECT_EQ(id.isErased(), fix);
    for (const KaDbObjectId& id : kept)
      EXPECT_FALSE(id.isErased());
  }
  Lines again;
  again.setFixErrors(true);
  // One fixing run must be enough: a further one finds no cycle and reports nothing.
  KaDbBlockTableRecordImpl::auditInsertCycles(m_pDb.get(), &again);
  EXPECT_EQ(again.numErrors(), 0);
  EXPECT_TRUE(again.lines.empty());
}
