/*
 * Exercises a symbol table as a container: adding, finding, renaming, erasing, iterating, auditing
 * and filing its records. A table keeps its records in stored order, which iteration, positions
 * and files follow, and finds names through a separate case-blind index. Much of what is tested
 * here is that the two stay in step when a record is renamed, erased, swapped or damaged. Most
 * tests use an application table from the fixture, while layers and text styles have tests of
 * their own because their names can be read without opening the record.
 */
#include "KaTablesFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbUtils.h"
#include "KaDbSymUtil.h"
#include "KaDbAuditInfo.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableImpl.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbRegAppTableRecordImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaError_DuplicateRecordName.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <functional>
#include <vector>

namespace
{
class SymbolTable : public KaRegAppTablesTest
{
protected:
  // The second argument lets erased records be opened too, so a name can be read whatever the
  // record's state.
  KaString nameOf(const KaDbObjectId& id) { return KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead, true).get())->getName(); }
};
} // namespace

TEST_F(SymbolTable, FindsNamesRegardlessOfCaseAndRefusesADuplicateWithTheHoldersId)
{
  const KaDbObjectId layer1 = add(L"Layer1");
  add(L"abc");
  add(L"Zed");
  EXPECT_TRUE(m_pTable->has(L"layer1"));
  EXPECT_EQ(m_pTable->getAt(L"LAYER1"), layer1);
  // A name must match in full: "Layer" is only the beginning of "Layer1".
  EXPECT_FALSE(m_pTable->has(L"Layer"));
  EXPECT_TRUE(m_pTable->getAt(L"nope").isNull());
  // This overload returns an opened record instead of an id. A missing name gives a null pointer,
  // not an exception.
  EXPECT_TRUE(m_pTable->getAt(L"nope", KaDb::kForRead).isNull());
  EXPECT_TRUE(m_pTable->has(layer1));
  KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
  p->setName(L"LAYER1");
  try
  {
    m_pTable->add(p.get());
    FAIL() << "a duplicate was added";
  }
  catch (const KaError_DuplicateRecordName& e)
  {
    EXPECT_EQ(e.code(), 104);
    EXPECT_EQ(e.existingRecordId(), layer1);
  }
  // The refused record has no id, so the failed add did not leave it behind in the database.
  EXPECT_TRUE(p->objectId().isNull());
}

TEST_F(SymbolTable, AddRefusesEmptyNamesOtherClassesAndTablesWithoutDatabase)
{
  KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
  m_pTable->downgradeOpen(); // the empty name is refused before the write check
  EXPECT_EQ(codeOf([&] { m_pTable->add(p.get()); }), 106);
  // The checks that follow are about class and database, so the table has to be writable again or
  // the write check could answer first.
  m_pTable->upgradeOpen();
  // A record of the base class has a valid name but is not the class this table holds.
  KaDbSymbolTableRecordPtr pPlain = KaDbSymbolTableRecord::createObject();
  pPlain->setName(L"X");
  EXPECT_EQ(codeOf([&] { m_pTable->add(pPlain.get()); }), eNotThatKindOfClass);
  KaDbRegAppTablePtr pLoose = KaDbRegAppTable::createObject();
  p->setName(L"X");
  EXPECT_EQ(codeOf([&] { pLoose->add(p.get()); }), eNoDatabase);
}

// Lookups skip erased records unless the second argument is true. Even then a live holder wins
// over an erased one: with "Name" erased and "NAME" live, both forms of getAt return the second.
// Once both are erased, the first one added is returned.
TEST_F(SymbolTable, ANameHeldOnlyByErasedRecordsIsFree)
{
  const KaDbObjectId first = add(L"Name");
  first.openObject(KaDb::kForWrite)->erase();
  EXPECT_TRUE(m_pTable->getAt(L"Name").isNull());
  EXPECT_EQ(m_pTable->getAt(L"Name", true), first);
  const KaDbObjectId second = add(L"NAME");
  EXPECT_EQ(m_pTable->getAt(L"name"), second);
  EXPECT_EQ(m_pTable->getAt(L"name", true), second);
  second.openObject(KaDb::kForWrite)->erase();
  EXPECT_EQ(m_pTable->getAt(L"name", true), first);
  // Unerasing while a live record has the name is refused.
  add(L"name");
  // erase(false) brings a record back. It reports the clash as code 104, the same code a duplicate
  // add throws.
  EXPECT_EQ(first.openObject(KaDb::kForWrite, true)->erase(false), 104);
}

TEST_F(SymbolTable, RenamesKeepTheIndexCurrent)
{
  const KaDbObjectId abc = add(L"Abc");
  const KaDbObjectId other = add(L"Other");
  KaDbSymbolTableRecordPtr p = KaDbSymbolTableRecord::cast(abc.openObject(KaDb::kForWrite).get());
  // The new name differs only in case, so the match found in the table is the record itself and
  // must not count as a duplicate.
  p->setName(L"ABC");
  EXPECT_EQ(p->getName(), L"ABC");
  try
  {
    p->setName(L"other");
    FAIL() << "renamed onto a live record";
  }
  catch (const KaError_DuplicateRecordName& e)
  {
    EXPECT_EQ(e.existingRecordId(), other);
  }
  EXPECT_EQ(codeOf([&] { p->setName(L"a:b"); }), 37);
  EXPECT_EQ(codeOf([&] { p->setName(L""); }), 106);
  // None of the three refused renames has touched the name.
  EXPECT_EQ(p->getName(), L"ABC");
  // The rename moves the record from before "Other" to behind it in name order. All three lookups
  // below would go wrong if the index kept the old order.
  p->setName(L"Zulu");
  EXPECT_EQ(m_pTable->getAt(L"zulu"), abc);
  EXPECT_TRUE(m_pTable->getAt(L"abc").isNull());
  EXPECT_EQ(m_pTable->getAt(L"OTHER"), other);
  // A record outside any table takes any valid name.
  KaDbRegAppTableRecordPtr pLoose = KaDbRegAppTableRecord::createObject();
  pLoose->setName(L"Other");
  EXPECT_EQ(pLoose->getName(), L"Other");
  // CIF escapes are decoded.
  pLoose->setName(L"A\\U+00C4B");
  EXPECT_EQ(pLoose->getName(), KaString(L"A\u00C4B"));
}

TEST_F(SymbolTable, LayersReadInPlaceAreFoundLikeOpenedRecords)
{
  // Layer records in memory are compared without being opened: every position of the search, any case,
  // misses between and beyond the names, and a name whose first holder is erased.
  KaDbLayerTablePtr pLayers = KaDbLayerTable::createObject();
  // The table must be in a database before it can take records; add refuses with eNoDatabase
  // otherwise.
  m_pDb->addKaDbObject(pLayers.get());
  std::vector<std::pair<KaString, KaDbObjectId>> added;
  for (const wchar_t* name : {L"b", L"D", L"f", L"H", L"j", L"L", L"n"})
  {
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    p->setName(name);
    added.emplace_back(KaString(name), pLayers->add(p.get()));
  }
  for (const auto& [name, id] : added)
  {
    // makeLower and makeUpper change the string in place, so a copy is used and the name in the
    // list stays as it was added.
    KaString other = name;
    EXPECT_EQ(pLayers->getAt(name.c_str()), id) << name.c_str();
    EXPECT_EQ(pLayers->getAt(other.makeLower().c_str()), id) << name.c_str();
    EXPECT_EQ(pLayers->getAt(other.makeUpper().c_str()), id) << name.c_str();
  }
  for (const wchar_t* missing : {L"a", L"c", L"E", L"m", L"z", L"bb"})
    EXPECT_TRUE(pLayers->getAt(missing).isNull()) << missing;
  // "H" is the middle one of the seven names in order, so a search has to cope with an erased
  // record in the midst of live ones.
  added[3].second.openObject(KaDb::kForWrite)->erase();
  EXPECT_TRUE(pLayers->getAt(L"h").isNull());
  EXPECT_EQ(pLayers->getAt(L"h", true), added[3].second);
  KaDbLayerTableRecordPtr pAgain = KaDbLayerTableRecord::createObject();
  pAgain->setName(L"h");
  const KaDbObjectId again = pLayers->add(pAgain.get());
  EXPECT_EQ(pLayers->getAt(L"H"), again);
  // The erased "H" and the new "h" are now neighbours in name order; the name after them must
  // still be found.
  EXPECT_EQ(pLayers->getAt(L"j"), added[4].second);
}

// The names are added as C, B, A, so stored order and alphabetical order are opposites and the
// expected lists can only come from the former. The variables a, b and c follow the order of
// adding, not the names.
TEST_F(SymbolTable, IteratesInStoredOrderPastErasedRecords)
{
  KaDbSymbolTableIteratorPtr pEmpty = m_pTable->newIterator();
  EXPECT_TRUE(pEmpty->done());
  const KaDbObjectId a = add(L"C");
  const KaDbObjectId b = add(L"B");
  const KaDbObjectId c = add(L"A");
  b.openObject(KaDb::kForWrite)->erase();
  std::vector<KaDbObjectId> seen;
  for (KaDbSymbolTableIteratorPtr it = m_pTable->newIterator(); !it->done(); it->step())
    seen.push_back(it->getRecordId());
  EXPECT_EQ(seen, (std::vector<KaDbObjectId>{a, c}));
  seen.clear();
  // The two arguments ask for a walk from the end that includes erased records. step takes the
  // same pair, because the iterator's start does not settle how it moves on.
  for (KaDbSymbolTableIteratorPtr it = m_pTable->newIterator(false, false); !it->done(); it->step(false, false))
    seen.push_back(it->getRecordId());
  EXPECT_EQ(seen, (std::vector<KaDbObjectId>{c, b, a}));
  KaDbSymbolTableIteratorPtr it = m_pTable->newIterator();
  EXPECT_TRUE(it->seek(c));
  EXPECT_EQ(it->getRecord()->getName(), L"A");
  // A failed seek returns false and leaves the iterator where it was.
  EXPECT_FALSE(it->seek(KaDbObjectId()));
  EXPECT_EQ(it->getRecordId(), c);
}

// ACAD is expected at index 0 but is added third, at index 2. The first audit only reports this;
// the second repairs it.
TEST_F(SymbolTable, MakeRecordFirstAndTheAuditOfACADsPlace)
{
  add(L"One");
  add(L"Two");
  const KaDbObjectId acad = add(L"ACAD");
  KaJoinedAudit audit;
  audit.setFixErrors(false);
  KaDbRegAppTableImpl* pImpl = KaDbRegAppTableImpl::getImpl(m_pTable.get());
  pImpl->auditDefaultObjects(&audit);
  ASSERT_EQ(audit.lines.size(), 1u);
  EXPECT_EQ(audit.lines[0].toUtf8(), "RegApp ACAD has invalid index 2 / Not 0 / Set to 0");
  EXPECT_NE(pImpl->items().front(), acad);
  audit.setFixErrors(true);
  // The repair swaps two entries and does not shift the rest: One, Two, ACAD becomes ACAD, Two,
  // One. The lookups by name below show that the index follows the new positions.
  pImpl->auditDefaultObjects(&audit);
  EXPECT_EQ(pImpl->items().front(), acad);
  EXPECT_EQ(m_pTable->getAt(L"two"), pImpl->items()[1]);
  EXPECT_EQ(m_pTable->getAt(L"one"), pImpl->items()[2]);
  EXPECT_EQ(m_pTable->getAt(L"acad"), acad);
}

TEST_F(SymbolTable, AuditOfATableWithoutACADAddsItFirst)
{
  add(L"Other");
  // The record made is named as warnings name objects (a line of four texts).
  KaRecordingAudit audit;
  audit.setFixErrors(true);
  KaDbRegAppTableImpl::getImpl(m_pTable.get())->auditDefaultObjects(&audit);
  ASSERT_EQ(audit.lines.size(), 2u);
  EXPECT_EQ((audit.lines[0].value + L" / " + audit.lines[0].validation + L" / " + audit.lines[0].fix).toUtf8(),
            "RegApp ACAD missing / Invalid / Created");
  EXPECT_EQ(audit.numErrors(), 2);
  // The new record is at the front although "Other" was there before it.
  EXPECT_EQ(m_pTable->getAt(L"ACAD"), KaDbRegAppTableImpl::getImpl(m_pTable.get())->items().front());
  // A first record named "acad" is found regardless of case: nothing to report.
  KaJoinedAudit again;
  KaDbRegAppTableImpl::getImpl(m_pTable.get())->auditDefaultObjects(&again);
  EXPECT_TRUE(again.lines.empty());
  // Without audit info the repair is silent.
  KaDbRegAppTablePtr pEmpty = KaDbRegAppTable::createObject();
  m_pDb->addKaDbObject(pEmpty.get());
  // A null audit is accepted, and the missing record is still created.
  KaDbRegAppTableImpl::getImpl(pEmpty.get())->auditDefaultObjects(nullptr);
  EXPECT_FALSE(pEmpty->getAt(L"ACAD").isNull());
}

// The stored list starts as first, second, first. The audit must clear the repeated entry and
// separate the two names that now differ only in case, keeping the name of the record stored
// earlier.
TEST_F(SymbolTable, AuditRemovesASecondEntryAndRenamesTheLaterOfTwoNamesakes)
{
  const KaDbObjectId first = add(L"ABC");
  const KaDbObjectId second = add(L"Other");
  KaDbSymbolTableImpl* pImpl = KaDbSymbolTableImpl::getImpl(m_pTable.get());
  pImpl->pushBack(first); // the same record twice
  // setName would refuse a name that a live record holds, so the clash is made by writing the key
  // directly.
  KaDbSymbolTableRecordImpl::getImpl(KaDbSymbolTableRecord::cast(second.openObject(KaDb::kForWrite).get()).get())
      ->setKeyName(L"abc");
  // The key was changed without the table's knowledge, so its name order has to be marked as out
  // of date before the audit relies on it.
  pImpl->needSorting();
  KaJoinedAudit audit;
  audit.setFixErrors(true);
  pImpl->audit(&audit);
  ASSERT_EQ(audit.lines.size(), 2u) << audit.lines[0].toUtf8();
  EXPECT_EQ(audit.lines[0].toUtf8(), (L"Multiple entries of reference " + first.getHandle().ascii() + L" / Invalid / Removed").toUtf8());
  EXPECT_TRUE(audit.lines[1].find(L"Duplicate record name \"abc\" / Invalid / ") == 0);
  EXPECT_EQ(nameOf(first), L"ABC");
  EXPECT_NE(nameOf(second), L"abc");
  // The repeated entry is set to null and not taken out, so the list keeps its three places and
  // the other records keep their positions.
  EXPECT_EQ(pImpl->items().size(), 3u);
  EXPECT_TRUE(pImpl->items()[2].isNull());
  EXPECT_EQ(audit.numErrors(), 2);
}

// Two null entries follow A and B. A file gives back two items, the undo filer all four. In both
// cases size() is 2, since it counts records and not places.
TEST_F(SymbolTable, DwgKeepsHolesForOtherFilersAndDropsTrailingOnesFromFiles)
{
  const KaDbObjectId a = add(L"A");
  const KaDbObjectId b = add(L"B");
  KaDbSymbolTableImpl* pSource = KaDbSymbolTableImpl::getImpl(m_pTable.get());
  pSource->pushBack(KaDbObjectId());
  pSource->pushBack(KaDbObjectId());
  for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kUndoFiler})
  {
    KaMemoryDwgFiler filer;
    filer.setFilerType(type);
    m_pTable->dwgOutFields(&filer);
    KaDbRegAppTablePtr pCopy = KaDbRegAppTable::createObject();
    filer.rewind();
    ASSERT_EQ(pCopy->dwgInFields(&filer), eOk);
    const auto& items = KaDbSymbolTableImpl::getImpl(pCopy.get())->items();
    ASSERT_EQ(items.size(), type == KaDb::kFileFiler ? 2u : 4u) << type;
    EXPECT_EQ(items[0], a);
    EXPECT_EQ(items[1], b);
    EXPECT_EQ(KaDbSymbolTableImpl::getImpl(pCopy.get())->size(), 2u);
  }
}

// One of the two records is erased, so the count in group 70 is 1. That group closes the head,
// directly after the subclass marker.
TEST_F(SymbolTable, DxfHeadCountsTheRecordsAFileHolds)
{
  add(L"A");
  ASSERT_EQ(add(L"B").openObject(KaDb::kForWrite)->erase(), eOk);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setFilerType(KaDb::kFileFiler);
  m_pTable->dxfOutFields(&dxf);
  ASSERT_GE(dxf.groups.size(), 5u);
  EXPECT_EQ(dxf.groups[0].code, 2);
  EXPECT_EQ(dxf.groups[0].text, L"APPID");
  EXPECT_EQ(dxf.groups[1].code, 5);
  EXPECT_EQ(dxf.groups.back().code, 70);
  EXPECT_EQ(dxf.groups.back().integer, 1);
  EXPECT_EQ(dxf.groups[dxf.groups.size() - 2].text, L"AcDbSymbolTable");
}

TEST_F(SymbolTable, TheDatabasesUtilitiesReachRecordsByPosition)
{
  const KaDbObjectId a = add(L"A");
  const KaDbObjectId b = add(L"B");
  EXPECT_EQ(KaDbUtils::symbolTableRecordIdByIndex(m_pTable.get(), 1), b);
  // An index past the end returns the fallback id if one is given; without one, as on the next
  // line, it throws eInvalidIndex.
  EXPECT_EQ(KaDbUtils::symbolTableRecordIdByIndex(m_pTable.get(), 5, a), a);
  EXPECT_EQ(codeOf([&] { KaDbUtils::symbolTableRecordIdByIndex(m_pTable.get(), 5); }), eInvalidIndex);
  EXPECT_EQ(KaDbUtils::symbolTableRecordIndex(m_pTable.get(), b), 1);
  EXPECT_EQ(KaDbUtils::symbolTableRecordIndex(m_pTable.get(), KaString(L"a")), 0);
  EXPECT_EQ(codeOf([&] { KaDbUtils::symbolTableRecordIndex(m_pTable.get(), KaString(L"c")); }), eInvalidKey);
  EXPECT_EQ(KaDbUtils::symbolTableRecordNameByIndex(m_pTable.get(), 1), L"B");
  // A table slot that holds no symbol table is not a table of records.
  KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kLayerTable) =
      m_pDb->addKaDbObject(KaDbRegAppTableRecord::createObject().get());
  // The fallback covers a bad index only. An object of the wrong class in the slot throws even
  // though a fallback is given.
  EXPECT_EQ(codeOf([&] { KaDbUtils::layerIdByIndex(0, m_pDb.get(), a); }), eNotThatKindOfClass);
  // An application table is enough here: the layer helpers ask for a symbol table in the slot, not
  // for a layer table.
  KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kLayerTable) = m_pTable->objectId();
  EXPECT_EQ(KaDbUtils::layerIdByIndex(1, m_pDb.get(), a), b);
  EXPECT_EQ(KaDbUtils::layerIndexById(b, m_pDb.get()), 1);
}

TEST_F(KaTablesTest, ANewDrawingGetsTheTablesWhoseClassesAreBuiltWithACAD)
{
  kadbCreateStandardTables(m_pDb.get());
  EXPECT_FALSE(m_pDb->getRegAppTableId().isNull());
  EXPECT_FALSE(m_pDb->getRegAppAcadId().isNull());
  EXPECT_EQ(KaDbSymUtil::getSymbolName(m_pDb->getRegAppAcadId()), L"ACAD");
  // A second call keeps what is there.
  const KaDbObjectId table = m_pDb->getRegAppTableId();
  kadbCreateStandardTables(m_pDb.get());
  EXPECT_EQ(m_pDb->getRegAppTableId(), table);
  // The count is still 1, so the second call did not add another ACAD to the table it kept.
  EXPECT_EQ(KaDbSymbolTableImpl::getImpl(KaDbSymbolTable::cast(table.openObject().get()).get())->itemCount(), 1u);
  EXPECT_EQ(codeOf([] { kadbCreateStandardTables(nullptr); }), eNoDatabase);
}

TEST_F(SymbolTable, TextStylesAreFoundClosedOpenOrChanged)
{
  // A style closed and unchanged is read in place; one open or changed is opened for its name.
  KaDbTextStyleTablePtr pStyles = KaDbTextStyleTable::createObject();
  m_pDb->addKaDbObject(pStyles.get());
  KaDbObjectId ids[2];
  int i = 0;
  for (const wchar_t* name : {L"Standard", L"Title"})
  {
    KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
    p->setName(name);
    ids[i++] = pStyles->add(p.get());
  }
  // Both styles are closed at this point, as each loop pass dropped its pointer, so this lookup
  // takes the path for closed records.
  EXPECT_EQ(pStyles->getAt(L"title"), ids[1]);
  EXPECT_EQ(KaDbSymUtil::getSymbolName(ids[1]), KaString(L"Title"));
  {
    KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::cast(ids[1].safeOpenObject(KaDb::kForWrite).get());
    p->setName(L"Heading");
    // The record is still open for writing here, and the new name must already be visible both
    // through its id and through the table.
    EXPECT_EQ(KaDbSymUtil::getSymbolName(ids[1]), KaString(L"Heading"));
    EXPECT_EQ(pStyles->getAt(L"HEADING"), ids[1]);
  }
  // The record is closed again but changed. The old name must be gone from the index, and the
  // neighbouring style must still be found.
  EXPECT_TRUE(pStyles->getAt(L"Title").isNull());
  EXPECT_EQ(pStyles->getAt(L"heading"), ids[1]);
  EXPECT_EQ(pStyles->getAt(L"STANDARD"), ids[0]);
}
