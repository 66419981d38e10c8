#include "../tables/KaTablesFixture.h"
#include "KaDbAc15ListObjectIteratorImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbEntNextImpl.h"
#include "KaDbOwnershipWalk.h"
#include "KaDbXrecord.h"
#include "KaError_DuplicateRecordName.h"
#include "KaMemoryDwgFiler.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
class BlockRecord : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    m_pTable = KaDbBlockTable::createObject();
    KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kBlockTable) = m_pDb->addKaDbObject(m_pTable.get());
  }
  void TearDown() override
  {
    m_pTable.release();
    KaTablesTest::TearDown();
  }
  KaDbObjectId add(const wchar_t* name)
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    p->setName(name);
    return m_pTable->add(p.get());
  }
  static KaDbBlockTableRecordPtr open(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbBlockTableRecord::cast(id.safeOpenObject(mode).get());
  }
  // Objects standing in for entities, listed as a file read lists them.
  std::vector<KaDbObjectId> listed(const KaDbObjectId& blockId, int n)
  {
    std::vector<KaDbObjectId> ids;
    KaDbBlockTableRecordPtr p = open(blockId, KaDb::kForWrite);
    for (int i = 0; i < n; ++i)
    {
      ids.push_back(m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), blockId));
      KaDbBlockTableRecordImpl::getImpl(p.get())->appendLoadedId(ids.back());
    }
    return ids;
  }
  // The list made anew of ids picked by index, in that order (an index may come again, as in a damaged file).
  static void relist(KaDbBlockTableRecordImpl* pImpl, const std::vector<KaDbObjectId>& ids, const std::vector<int>& order)
  {
    pImpl->clearEntityList();
    for (std::size_t i = 0; i < order.size(); ++i)
      pImpl->insertEntityAt(static_cast<int>(i) + 100, ids[static_cast<std::size_t>(order[i])]);
  }
  // A new block of three entities, open for write, its list made anew in that order.
  struct Relisted
  {
    std::vector<KaDbObjectId> ids;
    KaDbBlockTableRecordPtr p;
    KaDbBlockTableRecordImpl* pImpl;
  };
  Relisted relistedBlock(const wchar_t* name, const std::vector<int>& order)
  {
    const KaDbObjectId block = add(name);
    Relisted r{listed(block, 3), open(block, KaDb::kForWrite), nullptr};
    r.pImpl = KaDbBlockTableRecordImpl::getImpl(r.p.get());
    relist(r.pImpl, r.ids, order);
    return r;
  }
  static std::vector<KaDbObjectId> picked(const std::vector<KaDbObjectId>& ids, const std::vector<int>& at)
  {
    std::vector<KaDbObjectId> out;
    for (int i : at)
      out.push_back(ids[static_cast<std::size_t>(i)]);
    return out;
  }
  static std::vector<KaDbObjectId> walk(KaDbObjectIterator* it, bool forward = true)
  {
    std::vector<KaDbObjectId> ids;
    for (int guard = 0; !it->done() && guard < 50; ++guard, it->step(forward, true))
      ids.push_back(it->objectId());
    return ids;
  }

  KaDbBlockTablePtr m_pTable;
};

TEST_F(BlockRecord, NewRecordAndItsNames)
{
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
  EXPECT_EQ(p->getName(), KaString());
  EXPECT_FALSE(p->isAnonymous());
  EXPECT_TRUE(p->explodable());
  EXPECT_EQ(p->blockScaling(), KaDbBlockTableRecord::kAny);
  p->setName(L"*U");
  EXPECT_TRUE(p->isAnonymous());
  EXPECT_EQ(codeOf([&] { p->setName(L"*U7"); }), static_cast<KaResult>(64));
  p->setName(L"*Model_Space");
  EXPECT_FALSE(p->isAnonymous());
  EXPECT_EQ(codeOf([&] { p->setName(L""); }), eEmptyRecordName);
}

// A block handing its identity over: never a layout's, and the replacement's name fits the table.
TEST_F(BlockRecord, AReplacementTakesTheReferencesUnderANameTheTableAllows)
{
  const KaDbObjectId model = add(L"*Model_Space");
  add(L"Window");
  const KaDbObjectId door = add(L"Door");
  const KaDbObjectId insert = m_pDb->addKaDbObject(KaDbXrecord::createObject().get());
  KaDbBlockTableRecordImpl::getImpl(open(door, KaDb::kForWrite).get())->addReferenceId(insert);
  struct Case
  {
    KaDbObjectId from;
    const wchar_t* name;
    KaResult code; // eOk: handed over
  };
  const Case cases[] = {
      {model, L"Other", static_cast<KaResult>(103)}, {door, L"", static_cast<KaResult>(103)},
      {door, L"*Paper_Space", static_cast<KaResult>(103)}, {door, L"*", static_cast<KaResult>(103)},
      {door, L"Window", eDuplicateRecordName},         {door, L"Gate", eOk},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::PrintToString(KaString(c.name).toUtf8()));
    KaDbBlockTableRecordPtr pNew = KaDbBlockTableRecord::createObject();
    if (*c.name)
      KaDbBlockTableRecordImpl::getImpl(pNew.get())->m_name = c.name; // as a file would give it
    KaDbBlockTableRecordPtr pOld = open(c.from, KaDb::kForWrite);
    EXPECT_EQ(codeOf([&] { pOld->handOverTo(pNew.get()); }), c.code);
    if (c.code != eOk)
      continue;
    KaDbObjectIdArray refs;
    pNew->getBlockReferenceIds(refs);
    ASSERT_EQ(refs.length(), 1);
    EXPECT_EQ(refs[0], insert);
    EXPECT_EQ(pNew->objectId(), door);
  }
}

TEST_F(BlockRecord, NamesReadFromFilesSplitIntoStoredAndIndexed)
{
  const struct
  {
    const wchar_t* read;
    KaDb::DwgVersion version;
    const wchar_t* stored;
    const wchar_t* indexed;
    bool fits;
  } kCases[] = {
      {L"*U12", KaDb::kDHL_2018, L"*U", L"*U12", true},       {L"*D3", KaDb::kDHL_2018, L"*D", L"*D3", true},
      {L"*Paper_Space3", KaDb::kDHL_2018, L"*Paper_Space", L"*Paper_Space3", true},
      {L"*ABC", KaDb::kDHL_2018, L"*ABC", L"*ABC", false},   {L"*ABC", KaDb::kDHL_R12, L"*ABC", L"*ABC", true},
      {L"*", KaDb::kDHL_2018, L"*U", L"*U", false},           {L"Door", KaDb::kDHL_2018, L"Door", L"Door", true},
  };
  for (const auto& c : kCases)
  {
    KaString stored(c.read), indexed;
    EXPECT_EQ(KaDbBlockTableRecordImpl::verifyNameWithIndex(stored, indexed, c.version), c.fits) << c.read;
    EXPECT_EQ(stored, KaString(c.stored)) << c.read;
    EXPECT_EQ(indexed, KaString(c.indexed)) << c.read;
  }
}

TEST_F(BlockRecord, TheTableIndexesAnonymousBlocksByPositionAndKeepsTheLayoutBlocksInTheirSlots)
{
  const KaDbObjectId ms = add(L"*Model_Space");
  const KaDbObjectId ps = add(L"*Paper_Space");
  const KaDbObjectId door = add(L"Door");
  const KaDbObjectId anon = add(L"*U");
  EXPECT_EQ(m_pTable->getModelSpaceId(), ms);
  EXPECT_EQ(m_pTable->getPaperSpaceId(), ps);
  EXPECT_EQ(open(anon)->getName(), KaString(L"*U1"));
  EXPECT_EQ(m_pTable->getAt(L"*U1"), anon);
  EXPECT_EQ(m_pTable->getAt(L"door"), door);
  KaDbBlockTableRecordPtr pTwice = KaDbBlockTableRecord::createObject();
  pTwice->setName(L"DOOR");
  try
  {
    m_pTable->add(pTwice.get());
    ADD_FAILURE() << "a second DOOR was added";
  }
  catch (const KaError_DuplicateRecordName& e)
  {
    EXPECT_EQ(e.existingRecordId(), door);
  }
  // Renaming keeps the index current; another block's name is refused and the old name stays.
  open(door, KaDb::kForWrite)->setName(L"Window");
  EXPECT_EQ(m_pTable->getAt(L"Window"), door);
  const KaDbObjectId wall = add(L"Wall");
  EXPECT_EQ(codeOf([&] { open(wall, KaDb::kForWrite)->setName(L"window"); }), eDuplicateRecordName);
  EXPECT_EQ(open(wall)->getName(), KaString(L"Wall"));
}

TEST_F(BlockRecord, LookupsReadTheIndexedNamesInPlaceInAnyCase)
{
  // Blocks in memory are compared by the name they are indexed under (an anonymous one's with its
  // position), closed or held open for write, from every position of the search.
  const KaDbObjectId ms = add(L"*Model_Space");
  const KaDbObjectId ps = add(L"*Paper_Space");
  std::vector<std::pair<KaString, KaDbObjectId>> added = {{L"*Model_Space", ms}, {L"*Paper_Space", ps}};
  for (const wchar_t* name : {L"b", L"D", L"*U", L"f", L"H", L"*D", L"j"})
  {
    const KaDbObjectId id = add(name);
    added.emplace_back(open(id)->getName(), id);
  }
  EXPECT_EQ(added[4].first, KaString(L"*U2"));
  KaDbBlockTableRecordPtr pHeld = open(added[5].second, KaDb::kForWrite);
  for (const auto& [name, id] : added)
  {
    KaString lower = name, upper = name;
    EXPECT_EQ(m_pTable->getAt(name.c_str()), id) << name.c_str();
    EXPECT_EQ(m_pTable->getAt(lower.makeLower().c_str()), id) << name.c_str();
    EXPECT_EQ(m_pTable->getAt(upper.makeUpper().c_str()), id) << name.c_str();
  }
  for (const wchar_t* missing : {L"a", L"c", L"*U", L"*U4", L"z", L"bb", L"", static_cast<const wchar_t*>(nullptr)})
  {
    EXPECT_TRUE(m_pTable->getAt(missing).isNull()) << (missing ? missing : L"(null)");
    EXPECT_FALSE(m_pTable->has(missing)) << (missing ? missing : L"(null)");
  }
}

TEST_F(BlockRecord, IteratorsKeepTheirBlockAliveAndEndWhenTheListShrinks)
{
  const KaDbObjectId block = add(L"Door");
  const std::vector<KaDbObjectId> ids = listed(block, 17); // more than one page
  KaDbObjectIteratorPtr it;
  {
    KaDbBlockTableRecordPtr p = open(block);
    it = p->newIterator();
  }
  EXPECT_EQ(walk(it.get()), ids);
  it->start(false, true);
  std::vector<KaDbObjectId> back = walk(it.get(), false);
  EXPECT_EQ(std::vector<KaDbObjectId>(back.rbegin(), back.rend()), ids);
  ids[3].safeOpenObject(KaDb::kForWrite)->erase();
  it->start(true, true);
  EXPECT_EQ(walk(it.get()).size(), 16u);
  EXPECT_FALSE(it->seek(KaDbObjectId()));
  EXPECT_TRUE(it->done());
  // Emptied under the walk: the walk ends, it reads nothing past the list.
  it->start(true, true);
  it->step();
  it.release();
  KaDbBlockTableRecordPtr p = open(block, KaDb::kForRead);
  KaDbObjectIteratorPtr walking = p->newIterator();
  walking->step();
  KaDbBlockTableRecordImpl::getImpl(p.get())->clearEntityList();
  EXPECT_TRUE(walking->done());
  EXPECT_TRUE(walking->objectId().isNull());
}

TEST_F(BlockRecord, EntNextSkipsErasedEntities)
{
  const KaDbObjectId block = add(L"Door");
  const std::vector<KaDbObjectId> ids = listed(block, 3);
  ids[1].safeOpenObject(KaDb::kForWrite)->erase();
  KaDbBlockTableRecordPtr p = open(block);
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
  EXPECT_EQ(pImpl->entNext(KaDbObjectId()), ids[0]);
  EXPECT_EQ(pImpl->entNext(ids[0]), ids[2]);
  EXPECT_TRUE(pImpl->entNext(ids[2]).isNull());
  EXPECT_EQ(pImpl->getEntityPosition(ids[2]), 1);
}

// The last entity is found from the list's end: the one the walk by entNext from the first ends on, erased and
// twice-listed entries as that walk takes them, and the walk goes on from it as after that walk.
TEST_F(BlockRecord, TheLastEntityIsTheOneTheWalkEndsOn)
{
  struct Case
  {
    std::vector<int> listed;
    std::vector<int> erased;
    int last; // -1: none
  };
  const Case cases[] = {
      {{}, {}, -1},
      {{0, 1, 2}, {}, 2},
      {{0, 1, 2}, {2}, 1},
      {{0, 1, 2}, {0, 1, 2}, -1},
      {{2, 0, 1}, {1}, 0},
      {{0, 1, 0}, {}, 0},
      {{1, 0, 1, 2}, {2}, 1},
  };
  const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E", L"F", L"G"};
  int n = 0;
  for (const Case& c : cases)
  {
    const KaDbObjectId block = add(names[n++]);
    const std::vector<KaDbObjectId> ids = listed(block, 3);
    for (int i : c.erased)
      ids[static_cast<std::size_t>(i)].safeOpenObject(KaDb::kForWrite)->erase();
    KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
    pImpl->clearEntityList();
    for (int i : c.listed)
      pImpl->appendLoadedId(ids[static_cast<std::size_t>(i)]);
    KaDbObjectId walked;
    for (KaDbObjectId id = pImpl->entNext(KaDbObjectId()); !id.isNull(); id = pImpl->entNext(id))
      walked = id;
    const KaDbObjectId expected = c.last < 0 ? KaDbObjectId() : ids[static_cast<std::size_t>(c.last)];
    EXPECT_EQ(walked, expected) << n;
    EXPECT_EQ(pImpl->entLast(), expected) << n;
    if (!expected.isNull())
      EXPECT_TRUE(pImpl->entNext(expected).isNull()) << n;
    p.release();
    EXPECT_EQ(KaDbEntNextImpl::lastInContainer(block), expected) << n;
  }
}

// Ids given many at a time are listed as when given one by one: null ones and an id right after itself left out,
// wherever the stretches split.
TEST_F(BlockRecord, IdsAppendedInStretchesAreListedAsOneByOne)
{
  const std::vector<std::vector<int>> cases = {
      {}, {-1}, {-1, -1}, {0, 1, 2}, {0, 0, 1, 1, 2}, {-1, 0, -1, 0, 1}, {2, 1, 2, 2, -1, 0, 0},
  };
  int n = 0;
  for (const std::vector<int>& c : cases)
  {
    const KaDbObjectId block = add((L"S" + std::to_wstring(n++)).c_str());
    const std::vector<KaDbObjectId> ids = listed(block, 3);
    std::vector<KaDbObjectId> given;
    for (int i : c)
      given.push_back(i < 0 ? KaDbObjectId() : ids[static_cast<std::size_t>(i)]);
    KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
    const auto listNow = [pImpl] {
      std::vector<KaDbObjectId> now;
      for (std::size_t i = 0; i < pImpl->slotCount(); ++i)
        now.push_back(pImpl->slotAt(i).id());
      return now;
    };
    pImpl->clearEntityList();
    pImpl->setDBROContent(false);
    for (const KaDbObjectId& id : given)
      pImpl->appendLoadedId(id);
    const std::vector<KaDbObjectId> oneByOne = listNow();
    const bool resident = pImpl->isDBROContent();
    for (std::size_t split = 0; split <= given.size(); ++split)
    {
      pImpl->clearEntityList();
      pImpl->setDBROContent(false);
      pImpl->appendLoadedIds(given.data(), split);
      pImpl->appendLoadedIds(given.data() + split, given.size() - split);
      EXPECT_EQ(listNow(), oneByOne) << n << " split " << split;
      EXPECT_EQ(pImpl->isDBROContent(), resident) << n << " split " << split;
    }
  }
}

// Links of the old linked form, as a test gives them.
std::map<KaDbStub*, std::pair<KaDbObjectId, KaDbObjectId>> g_links;

bool testLinks(const KaDbObjectId& id, KaDbObjectId& previous, KaDbObjectId& next)
{
  const auto it = g_links.find(id);
  if (it == g_links.end())
    return false;
  previous = it->second.first;
  next = it->second.second;
  return true;
}

TEST_F(BlockRecord, LinkedListsStopAtAnEntityMetAgain)
{
  const KaDbObjectId block = add(L"Door");
  std::vector<KaDbObjectId> ids;
  for (int i = 0; i < 3; ++i)
    ids.push_back(m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), block));
  // a -> b -> c -> b: damaged links that loop.
  g_links = {{ids[0], {KaDbObjectId(), ids[1]}}, {ids[1], {ids[0], ids[2]}}, {ids[2], {ids[1], ids[1]}}};
  const KaObjectContainer::LinkQuery pEntityLinks = KaObjectContainer::linkQuery();
  KaObjectContainer::setLinkQuery(&testLinks);
  KaDbObjectIteratorPtr it = KaDbAc15ListObjectIteratorImpl::createObject(ids[0], ids[2]);
  it->start(true, true);
  EXPECT_EQ(walk(it.get()), ids);
  EXPECT_FALSE(it->seek(KaDbObjectId()));
  // The list rebuilt from the links holds each entity once.
  {
    KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
    pImpl->setAc15List(ids[0], ids[2]);
    pImpl->verifyContent(nullptr);
    ASSERT_EQ(pImpl->slotCount(), 3u);
    EXPECT_EQ(pImpl->slotAt(2).id(), ids[2]);
  }
  KaObjectContainer::setLinkQuery(pEntityLinks);
  g_links.clear();
}

TEST_F(BlockRecord, TheAuditMendsALinkedListThatEndsBeforeItsLastEntity)
{
  const KaDbObjectId block = add(L"Door");
  std::vector<KaDbObjectId> ids;
  for (int i = 0; i < 3; ++i)
    ids.push_back(m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), block));
  // a -> b, the links end there; the last entity c links back to b.
  g_links = {{ids[0], {KaDbObjectId(), ids[1]}}, {ids[1], {ids[0], KaDbObjectId()}}, {ids[2], {ids[1], KaDbObjectId()}}};
  const KaObjectContainer::LinkQuery pEntityLinks = KaObjectContainer::linkQuery();
  KaObjectContainer::setLinkQuery(&testLinks);
  {
    KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
    pImpl->clearEntityList();
    pImpl->setAc15List(ids[0], ids[2]);
    KaJoinedAudit audit;
    audit.setFixErrors(true);
    pImpl->verifyContent(&audit);
    EXPECT_EQ(audit.numErrors(), 1);
    ASSERT_EQ(pImpl->slotCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(pImpl->slotAt(i).id(), ids[i]) << i;
  }
  KaObjectContainer::setLinkQuery(pEntityLinks);
  g_links.clear();
}

TEST_F(BlockRecord, DwgKeepsTheBlockDataAndRefusesAPreviewTheDataCannotHold)
{
  const KaDbObjectId block = add(L"Door");
  const std::vector<KaDbObjectId> ids = listed(block, 2);
  KaMemoryDwgFiler filer;
  filer.setFilerType(KaDb::kFileFiler);
  filer.setVersion(KaDb::kDHL_2018);
  {
    KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
    p->setComments(L"a door");
    p->setOrigin(KaGePoint3d(1, 2, 3));
    KaBinaryData preview;
    preview.append(7);
    preview.append(8);
    p->setPreviewIcon(preview);
    p->setExplodable(false);
    p->dwgOutFields(&filer);
  }
  const std::vector<KaUInt8> written = filer.bytes();
  KaDbBlockTableRecordPtr pBack = KaDbBlockTableRecord::createObject();
  filer.rewind();
  ASSERT_EQ(pBack->dwgInFields(&filer), eOk);
  EXPECT_EQ(pBack->getName(), KaString(L"Door"));
  EXPECT_EQ(pBack->comments(), KaString(L"a door"));
  EXPECT_EQ(pBack->origin(), KaGePoint3d(1, 2, 3));
  EXPECT_FALSE(pBack->explodable());
  KaBinaryData preview;
  pBack->getPreviewIcon(preview);
  EXPECT_EQ(preview.length(), 2);
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pBack.get())->slotCount(), ids.size());

  // The preview's size is written just before its bytes: say more, or less than nothing.
  for (KaInt32 size : {KaInt32(-1), KaInt32(1000000)})
  {
    KaMemoryDwgFiler bad;
    bad.setFilerType(KaDb::kFileFiler);
    bad.setVersion(KaDb::kDHL_2018);
    std::vector<KaUInt8> data = written;
    // The size 2 just before the bytes 7, 8 takes the bad value.
    for (std::size_t i = 0; i + 6 <= data.size(); ++i)
      if (data[i] == 2 && data[i + 1] == 0 && data[i + 4] == 7 && data[i + 5] == 8)
      {
        std::memcpy(&data[i], &size, sizeof size);
        break;
      }
    bad.wrBytes(data.data(), static_cast<KaUInt32>(data.size()));
    bad.rewind();
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    const KaResult res = codeOf([&] { p->dwgInFields(&bad); });
    EXPECT_NE(res, eOk) << size;
  }
}

TEST_F(BlockRecord, ADatabaseAddressIsTakenOnlyFromTheCopyFilerItWasGivenTo)
{
  KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
  pImpl->setFlag(KaDbBlockTableRecordImpl::kXref, true);
  pImpl->setFlag(KaDbSymbolTableRecordImpl::kResolved, true);
  pImpl->m_pXrefDatabase = m_pDb.get();
  pImpl->setKeyName(L"Plan");
  KaMemoryDwgFiler copy;
  p->dwgOutFields(&copy);
  // The same bytes through another filer: the address is not taken.
  KaMemoryDwgFiler other;
  other.wrBytes(copy.bytes().data(), static_cast<KaUInt32>(copy.bytes().size()));
  other.rewind();
  KaDbBlockTableRecordPtr pForeign = KaDbBlockTableRecord::createObject();
  ASSERT_EQ(pForeign->dwgInFields(&other), eOk);
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pForeign.get())->m_pXrefDatabase, nullptr);
  copy.rewind();
  KaDbBlockTableRecordPtr pBack = KaDbBlockTableRecord::createObject();
  ASSERT_EQ(pBack->dwgInFields(&copy), eOk);
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pBack.get())->m_pXrefDatabase, m_pDb.get());
}

TEST_F(BlockRecord, TheAuditKeepsTheFirstOfTwiceListedEntities)
{
  const KaDbObjectId block = add(L"Door");
  const std::vector<KaDbObjectId> ids = listed(block, 2);
  {
    KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
    KaDbBlockTableRecordImpl::getImpl(p.get())->insertEntityAt(5, ids[0]);
  }
  KaJoinedAudit audit;
  audit.setFixErrors(true);
  KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
  KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
  ASSERT_EQ(pImpl->slotCount(), 3u);
  pImpl->auditList(p.get(), &audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(pImpl->slotCount(), 2u);
  KaMemoryDwgFiler filer;
  filer.setFilerType(KaDb::kFileFiler);
  filer.setVersion(KaDb::kDHL_2018);
  pImpl->insertEntityAt(5, ids[1]);
  pImpl->dwgOutList(&filer);
  filer.rewind();
  EXPECT_EQ(filer.rdInt32(), 2); // the twice-listed entity once
}

TEST_F(BlockRecord, TheAuditRemovesEveryLaterEntryOfAnEntityInAnyOrder)
{
  struct Case
  {
    std::vector<int> listed;
    int errors;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {{0, 1, 2}, 0, {0, 1, 2}},
      {{2, 1, 0}, 0, {2, 1, 0}},
      {{0, 1, 0, 2, 1}, 2, {0, 1, 2}},
      {{2, 1, 0, 1, 2, 2}, 3, {2, 1, 0}},
      // Falls enough that the ids are sorted, not merged run by run.
      {{2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0}, 9, {2, 1, 0}},
      {{0, 2, 1, 2, 0, 1, 0, 2, 1, 2, 1, 0, 1}, 10, {0, 2, 1}},
  };
  const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E", L"F"};
  int n = 0;
  for (const Case& c : cases)
  {
    Relisted r = relistedBlock(names[n++], c.listed);
    const std::vector<KaDbObjectId>& ids = r.ids;
    KaDbBlockTableRecordImpl* pImpl = r.pImpl;
    ASSERT_EQ(pImpl->slotCount(), c.listed.size());
    KaJoinedAudit audit;
    audit.setFixErrors(true);
    pImpl->auditList(r.p.get(), &audit);
    EXPECT_EQ(audit.numErrors(), c.errors) << n;
    const std::vector<KaDbObjectId> kept = picked(ids, c.kept);
    std::vector<KaDbObjectId> after;
    for (std::size_t i = 0; i < pImpl->slotCount(); ++i)
      after.push_back(pImpl->slotAt(i).id());
    EXPECT_EQ(after, kept) << n;
  }
}

// The file's list names each entity once, where first listed, in the list's order (a damaged drawing lists an
// entity twice; a sound list rising by handle is passed as it is): the list of 2004 on, and the first and last
// of the linked list of 2000 and older.
TEST_F(BlockRecord, TheFileListNamesEachEntityOnceWhereFirstListed)
{
  struct Case
  {
    std::vector<int> listed;
    std::vector<int> written;
  };
  const Case cases[] = {
      {{0, 1, 2}, {0, 1, 2}},
      {{2, 1, 0}, {2, 1, 0}},
      {{0, 1, 0, 2, 1}, {0, 1, 2}},
      {{2, 0, 2, 1}, {2, 0, 1}},
      {{1, 1}, {1}},
  };
  const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E"};
  int n = 0;
  for (const Case& c : cases)
  {
    Relisted r = relistedBlock(names[n++], c.listed);
    const std::vector<KaDbObjectId>& ids = r.ids;
    KaDbBlockTableRecordImpl* pImpl = r.pImpl;
    KaMemoryDwgFiler filer;
    filer.setFilerType(KaDb::kFileFiler);
    filer.setVersion(KaDb::kDHL_2018);
    pImpl->dwgOutList(&filer);
    filer.rewind();
    std::vector<KaDbObjectId> written(static_cast<std::size_t>(filer.rdInt32()));
    for (KaDbObjectId& id : written)
      id = filer.rdHardOwnershipId();
    const std::vector<KaDbObjectId> expected = picked(ids, c.written);
    EXPECT_EQ(written, expected) << n;
    KaMemoryDwgFiler linked;
    linked.setFilerType(KaDb::kFileFiler);
    linked.setVersion(KaDb::kDHL_2000);
    pImpl->saveAc15List(&linked);
    linked.rewind();
    EXPECT_EQ(linked.rdSoftPointerId(), expected.front()) << n;
    EXPECT_EQ(linked.rdSoftPointerId(), expected.back()) << n;
  }
}

// A walk over a model space takes its entities in pieces: together they are the whole list, erased entries
// left out, and entities listed after the first piece are not given (the walk covers the list it began with).
TEST_F(BlockRecord, OwnedIdsInPiecesGiveTheListTheWalkBeganWith)
{
  const KaDbObjectId block = add(L"Many");
  const std::vector<KaDbObjectId> ids = listed(block, 2 * 4096 + 3);
  for (std::size_t i : {std::size_t(0), std::size_t(4096), ids.size() - 1})
    ids[i].safeOpenObject(KaDb::kForWrite)->erase();
  KaDbBlockTableRecordPtr p = open(block);
  KaDbObjectIdArray whole;
  KaDbOwnershipWalk::ownedIds(p.get(), whole);
  ASSERT_EQ(whole.length(), 2 + ids.size() - 3); // its begin and end, then the live entities
  KaDbOwnershipWalk::OwnedPieces pieces(p.get());
  KaDbObjectIdArray piece, joined;
  int count = 0;
  while (pieces.next(piece))
  {
    if (count++ == 0) // listed while the walk goes on
      KaDbBlockTableRecordImpl::getImpl(p.get())->appendLoadedId(m_pDb->addKaDbObject(KaDbXrecord::createObject().get(), block));
    for (const KaDbObjectId& id : piece)
      joined.append(id);
  }
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(joined == whole);
}
} // namespace

#include "../entity/KaEntityFixture.h"
#include "KaDbAc15ListObjectIteratorImpl.h"

namespace
{
class LinkedList : public KaEntityTest
{
};

TEST_F(LinkedList, TheR2000FormLinksEachEntityToItsNeighboursAndReadsBack)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(L"Door");
  const KaDbObjectId block = m_pDb->addKaDbObject(pBlock.get());
  std::vector<KaDbObjectId> ids;
  for (int i = 0; i < 3; ++i)
    ids.push_back(pBlock->appendKaDbEntity(newEntity().get()));
  KaMemoryDwgFiler filer;
  filer.setFilerType(KaDb::kFileFiler);
  filer.setVersion(KaDb::kDHL_2000);
  KaDbBlockTableRecordImpl::getImpl(pBlock.get())->saveAc15List(&filer);
  KaDbObjectId previous, next;
  ASSERT_TRUE(KaDbEntityImpl::getImpl(KaDbEntity::cast(ids[1].safeOpenObject().get()).get())->entityLinks(previous, next));
  EXPECT_EQ(previous, ids[0]);
  EXPECT_EQ(next, ids[2]);
  filer.rewind();
  const KaDbObjectId first = filer.rdSoftPointerId(), last = filer.rdSoftPointerId();
  EXPECT_EQ(first, ids[0]);
  EXPECT_EQ(last, ids[2]);
  KaDbObjectIteratorPtr it = KaDbAc15ListObjectIteratorImpl::createObject(first, last);
  it->start(true, true);
  std::vector<KaDbObjectId> walked;
  for (; !it->done(); it->step())
    walked.push_back(it->objectId());
  EXPECT_EQ(walked, ids);
  (void)block;
}

// A block in no database lets an entity go; one in a database keeps it.
TEST_F(LinkedList, AnEntityLeavesABlockOfNoDatabaseOnly)
{
  KaDbBlockTableRecordPtr pLoose = KaDbBlockTableRecord::createObject();
  KaDbEntityPtr pEntity = newEntity();
  pLoose->appendKaDbEntity(pEntity.get());
  EXPECT_TRUE(kadbRemoveNDBROEntity(pLoose.get(), pEntity.get()));
  EXPECT_FALSE(kadbRemoveNDBROEntity(pLoose.get(), pEntity.get()));
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pLoose.get())->slotCount(), 0u);
  KaDbBlockTableRecordPtr pResident = KaDbBlockTableRecord::createObject();
  m_pDb->addKaDbObject(pResident.get());
  KaDbEntityPtr pKept = newEntity();
  pResident->appendKaDbEntity(pKept.get());
  EXPECT_FALSE(kadbRemoveNDBROEntity(pResident.get(), pKept.get()));
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pResident.get())->slotCount(), 1u);
}

// Neighbours at the handles either side keep no record of their own, only the mark whose links are found again
// by handle; a neighbour past a gap in the handles keeps its record. Either way the links are the list's.
TEST_F(LinkedList, NeighboursAtTheHandlesEitherSideKeepNoRecord)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(L"Door");
  m_pDb->addKaDbObject(pBlock.get());
  std::vector<KaDbObjectId> ids;
  for (int i = 0; i < 4; ++i)
  {
    if (i == 3)
      m_pDb->addKaDbObject(KaDbXrecord::createObject().get()); // a handle between the last two
    ids.push_back(pBlock->appendKaDbEntity(newEntity().get()));
  }
  KaMemoryDwgFiler filer;
  filer.setFilerType(KaDb::kFileFiler);
  filer.setVersion(KaDb::kDHL_2000);
  KaDbBlockTableRecordImpl::getImpl(pBlock.get())->saveAc15List(&filer);
  const struct
  {
    std::size_t at;
    bool mark;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
  for (const auto& c : cases)
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(ids[c.at].safeOpenObject().get());
    const KaDbEntityImpl* pImpl = KaDbEntityImpl::getImpl(pEntity.get());
    EXPECT_EQ(pImpl->hasAdjacentLinks(), c.mark) << c.at;
    KaDbObjectId previous, next;
    ASSERT_TRUE(pImpl->entityLinks(previous, next)) << c.at;
    EXPECT_EQ(previous, c.at > 0 ? ids[c.at - 1] : KaDbObjectId()) << c.at;
    EXPECT_EQ(next, c.at + 1 < ids.size() ? ids[c.at + 1] : KaDbObjectId()) << c.at;
  }
}
} // namespace

// Undo puts back a block's name and an erased anonymous block, each found again by name.
TEST_F(BlockRecord, UndoPutsBackANameAndAnErasedAnonymousBlock)
{
  const KaDbObjectId door = add(L"Door");
  const KaDbObjectId anon = add(L"*U");
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  open(door, KaDb::kForWrite)->setName(L"Window");
  open(anon, KaDb::kForWrite)->erase();
  ASSERT_TRUE(anon.isErased());
  m_pDb->undo();
  EXPECT_EQ(open(door)->getName(), KaString(L"Door"));
  EXPECT_EQ(m_pTable->getAt(L"Door"), door);
  EXPECT_FALSE(anon.isErased());
  EXPECT_EQ(open(anon)->getName(), KaString(L"*U1"));
  EXPECT_EQ(m_pTable->getAt(L"*U1"), anon);
}

// The external references nested in one: added as given, the first equal one taken out, all dropped; a
// record open for read refuses the change.
TEST_F(BlockRecord, NestedExternalReferencesAreListedInTheOrderAdded)
{
  const KaDbObjectId outer = add(L"Outer"), a = add(L"A"), b = add(L"B");
  using Impl = KaDbBlockTableRecordImpl;
  auto listed = [&] {
    KaDbObjectIdArray ids;
    Impl::getNestedXrefIds(open(outer).get(), ids);
    return std::vector<KaDbObjectId>(ids.begin(), ids.end());
  };
  {
    KaDbBlockTableRecordPtr p = open(outer, KaDb::kForWrite);
    Impl::addNestedXrefId(p.get(), a);
    Impl::addNestedXrefId(p.get(), b);
    Impl::addNestedXrefId(p.get(), a);
  }
  EXPECT_EQ(listed(), (std::vector<KaDbObjectId>{a, b, a}));
  {
    KaDbBlockTableRecordPtr p = open(outer, KaDb::kForWrite);
    Impl::removeNestedXrefId(p.get(), a);
    Impl::removeNestedXrefId(p.get(), outer);
  }
  EXPECT_EQ(listed(), (std::vector<KaDbObjectId>{b, a}));
  EXPECT_EQ(codeOf([&] { Impl::addNestedXrefId(open(outer).get(), a); }), eNotOpenForWrite);
  Impl::clearNestedXrefIds(open(outer, KaDb::kForWrite).get());
  EXPECT_TRUE(listed().empty());
}

// Blocks read from an R12 file: the R12 names of the spaces take today's, an anonymous name of a kind
// today's versions do not hold becomes a plain anonymous one, a numbered one keeps its name.
TEST_F(BlockRecord, NamesOfAnR12FileAreMadeCurrentWhenTheBlockIsComposed)
{
  struct Case
  {
    const wchar_t* read;
    const wchar_t* stored;
    bool anonymous;
  } cases[] = {
      {L"$MODEL_SPACE", L"*Model_Space", false},
      {L"*ABC", L"*U", true},
      {L"*U12", L"*U", true},
      {L"Door", L"Door", false},
  };
  m_pTable.release();
  for (const Case& c : cases)
  {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::createObject();
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
    pImpl->setNameFromDXF(KaString(c.read), KaDb::kDHL_R12);
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    pTable->add(p.get());
    pTable.release();
    pImpl->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_R12);
    EXPECT_EQ(pImpl->m_name, KaString(c.stored)) << KaString(c.read).toUtf8();
    EXPECT_EQ(p->isAnonymous(), c.anonymous) << KaString(c.read).toUtf8();
  }
}

#include "KaDbBlockReference.h"

namespace
{
// A check of an insert lists it once; asked sorted, the list goes into handle order and new inserts keep
// that order; an erased block forgets the insert.
TEST_F(BlockRecord, AVerifiedListOfInsertsIsKeptInHandleOrder)
{
  const KaDbObjectId block = add(L"B");
  m_pTable.release();
  std::vector<KaDbObjectId> refs;
  for (int i = 0; i < 5; ++i)
    refs.push_back(m_pDb->addKaDbObject(KaDbBlockReference::createObject().get()));
  auto listed = [&] { return KaDbBlockTableRecordImpl::getImpl(open(block).get())->m_references; };
  {
    KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
    KaDbBlockTableRecordImpl::getImpl(p.get())->addReferenceId(refs[3]);
    KaDbBlockTableRecordImpl::getImpl(p.get())->addReferenceId(refs[1]);
  }
  using Impl = KaDbBlockTableRecordImpl;
  EXPECT_FALSE(Impl::verifyReferenceId(KaDbObjectId(), refs[0], true));
  EXPECT_FALSE(Impl::verifyReferenceId(block, KaDbObjectId(), true));
  EXPECT_TRUE(Impl::verifyReferenceId(block, refs[1], false));
  EXPECT_EQ(listed(), (std::vector<KaDbObjectId>{refs[3], refs[1]}));
  EXPECT_TRUE(Impl::verifyReferenceId(block, refs[2], true));
  EXPECT_EQ(listed(), (std::vector<KaDbObjectId>{refs[1], refs[2], refs[3]}));
  EXPECT_TRUE(Impl::verifyReferenceId(block, refs[2], false));
  EXPECT_EQ(listed().size(), 3u);
  {
    KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
    Impl::getImpl(p.get())->addReferenceId(refs[0]);
    Impl::getImpl(p.get())->addReferenceId(refs[4]);
  }
  EXPECT_EQ(listed(), (std::vector<KaDbObjectId>{refs[0], refs[1], refs[2], refs[3], refs[4]}));
  // Not a block: nothing; an erased block forgets the insert.
  EXPECT_FALSE(Impl::verifyReferenceId(refs[0], refs[1], true));
  ASSERT_EQ(open(block, KaDb::kForWrite)->erase(), eOk);
  EXPECT_FALSE(Impl::verifyReferenceId(block, refs[1], true));
  KaDbBlockTableRecordPtr pErased = KaDbBlockTableRecord::cast(block.openObject(KaDb::kForRead, true).get());
  const std::vector<KaDbObjectId>& left = Impl::getImpl(pErased.get())->m_references;
  EXPECT_EQ(left, (std::vector<KaDbObjectId>{refs[0], KaDbObjectId(), refs[2], refs[3], refs[4]}));
}

// A removed insert leaves a null entry in its place: the list keeps its length, the listings pass the
// entry over, a second removal and a null id change nothing, and an insert added later goes on the end.
TEST_F(BlockRecord, ARemovedInsertLeavesANullEntryTheListingsPassOver)
{
  const KaDbObjectId block = add(L"B");
  m_pTable.release();
  std::vector<KaDbObjectId> refs;
  for (int i = 0; i < 4; ++i)
    refs.push_back(m_pDb->addKaDbObject(KaDbBlockReference::createObject().get()));
  using Impl = KaDbBlockTableRecordImpl;
  KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
  Impl* pImpl = Impl::getImpl(p.get());
  for (int i = 0; i < 3; ++i)
    pImpl->addReferenceId(refs[static_cast<std::size_t>(i)]);
  pImpl->removeReferenceId(refs[1]);
  pImpl->removeReferenceId(refs[1]);
  pImpl->removeReferenceId(KaDbObjectId());
  EXPECT_EQ(pImpl->m_references, (std::vector<KaDbObjectId>{refs[0], KaDbObjectId(), refs[2]}));
  KaDbObjectIdArray ids;
  p->getBlockReferenceIds(ids, true);
  EXPECT_EQ(std::vector<KaDbObjectId>(ids.begin(), ids.end()), (std::vector<KaDbObjectId>{refs[0], refs[2]}));
  p->getBlockReferenceIds(ids, false);
  EXPECT_EQ(ids.length(), 2u);
  p->getErasedBlockReferenceIds(ids);
  EXPECT_TRUE(ids.isEmpty());
  // The removed insert comes back at the end; one never listed before too, past the null entry.
  pImpl->addReferenceId(refs[1]);
  pImpl->addReferenceId(refs[3]);
  EXPECT_EQ(pImpl->m_references, (std::vector<KaDbObjectId>{refs[0], KaDbObjectId(), refs[2], refs[1], refs[3]}));
  // A sorted check takes the null entry in its stride.
  p.release();
  EXPECT_TRUE(Impl::verifyReferenceId(block, refs[2], true));
  KaDbBlockTableRecordPtr pRead = open(block);
  const std::vector<KaDbObjectId>& sorted = Impl::getImpl(pRead.get())->m_references;
  EXPECT_EQ(sorted.size(), 5u);
  EXPECT_EQ(std::count(sorted.begin(), sorted.end(), KaDbObjectId()), 1);
}

// A file keeps only the live inserts: the null entry and an erased insert are not written.
TEST_F(BlockRecord, TheFileFormOfTheListLeavesOutNullEntriesAndErasedInserts)
{
  const KaDbObjectId block = add(L"B");
  m_pTable.release();
  std::vector<KaDbObjectId> refs;
  for (int i = 0; i < 3; ++i)
    refs.push_back(m_pDb->addKaDbObject(KaDbBlockReference::createObject().get()));
  using Impl = KaDbBlockTableRecordImpl;
  KaDbBlockTableRecordPtr p = open(block, KaDb::kForWrite);
  for (const KaDbObjectId& id : refs)
    Impl::getImpl(p.get())->addReferenceId(id);
  Impl::getImpl(p.get())->removeReferenceId(refs[0]);
  ASSERT_EQ(refs[2].safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  // A copy filer writes what a file would of the list; the undo filer alone keeps every entry.
  KaMemoryDwgFiler filer;
  filer.setFilerType(KaDb::kCopyFiler);
  filer.setVersion(KaDb::kDHL_2018);
  p->dwgOutFields(&filer);
  filer.rewind();
  KaDbBlockTableRecordPtr pCopy = KaDbBlockTableRecord::createObject();
  ASSERT_EQ(pCopy->dwgInFields(&filer), eOk);
  EXPECT_EQ(Impl::getImpl(pCopy.get())->m_references, (std::vector<KaDbObjectId>{refs[1]}));
}
} // namespace

namespace
{
// The undo of a block's hand-over gives the block back its whole entity list, erased entities in their
// places, which the block's own undo form leaves out.
TEST_F(BlockRecord, UndoOfAHandOverGivesTheBlockItsWholeListBack)
{
  const KaDbObjectId block = add(L"B");
  const std::vector<KaDbObjectId> ids = listed(block, 3);
  ASSERT_EQ(ids[1].safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  {
    KaDbBlockTableRecordPtr pNew = KaDbBlockTableRecord::createObject();
    pNew->setName(L"B");
    open(block, KaDb::kForWrite)->handOverTo(pNew.get(), false, false);
  }
  m_pDb->undo();
  KaDbBlockTableRecordPtr p = open(block);
  const KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(p.get());
  ASSERT_EQ(pImpl->slotCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(pImpl->slotAt(i).id(), ids[i]) << i;
  EXPECT_EQ(p->getName(), KaString(L"B"));
}
} // namespace

#include "KaDbViewport.h"

namespace
{
// An insert replaced by an entity of another kind leaves its block's list (an empty entry in its place); one
// replaced by another insert keeps its place, under the same id.
TEST_F(BlockRecord, AnInsertReplacedByAnotherKindOfEntityLeavesItsBlocksList)
{
  const KaDbObjectId block = add(L"B");
  m_pTable.release();
  std::vector<KaDbObjectId> refs;
  for (int i = 0; i < 2; ++i)
  {
    KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
    refs.push_back(m_pDb->addKaDbObject(pRef.get()));
    pRef->setBlockTableRecord(block);
  }
  using Impl = KaDbBlockTableRecordImpl;
  auto listed = [&] { return Impl::getImpl(open(block).get())->m_references; };
  ASSERT_EQ(listed(), refs);
  {
    KaDbViewportPtr pViewport = KaDbViewport::createObject();
    refs[0].safeOpenObject(KaDb::kForWrite)->handOverTo(pViewport.get(), false, false);
  }
  {
    KaDbBlockReferencePtr pOther = KaDbBlockReference::createObject();
    refs[1].safeOpenObject(KaDb::kForWrite)->handOverTo(pOther.get(), false, false);
  }
  EXPECT_EQ(listed(), (std::vector<KaDbObjectId>{KaDbObjectId(), refs[1]}));
  KaDbObjectIdArray ids;
  open(block)->getBlockReferenceIds(ids);
  EXPECT_EQ(std::vector<KaDbObjectId>(ids.begin(), ids.end()), (std::vector<KaDbObjectId>{refs[1]}));
}
} // namespace
