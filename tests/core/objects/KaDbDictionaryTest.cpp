/*
 * Exercises a dictionary that maps names to database objects: lookup without regard to case,
 * replacement, anonymous names, renaming, iteration, undo and reads from several threads. Most
 * tests open the fixture's dictionary, fill it with add() and compare an iterator's names with a
 * list of keys. Tests that run a table of changes make a new dictionary for each row, so no row
 * sees the entries of another. The undo tests start recording only once the entries are in place,
 * so undo() reverts just the change under test.
 */
#include "KaDictionaryFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryImpl.h"
#include "KaDbDwgClassMap.h"
#include "KaDbStub.h"
#include "KaDbUndoFilerImpl.h"
#include "KaResultOf.h"

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace
{
using Keys = std::vector<std::wstring>;

class Dictionary : public KaDictionaryFixture
{
public:
  // Opens the record that undo() goes back to, so whatever was added before this call survives the
  // undo.
  void startUndo()
  {
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
  }
  // Collects the names in the order the iterator gives them. The type must be one that
  // newIterator() accepts, as it returns a null iterator for others.
  static Keys walk(const KaDbDictionary* pDict, KaRx::DictIterType type)
  {
    Keys keys;
    for (KaDbDictionaryIteratorPtr it = pDict->newIterator(type); !it->done(); it->next())
      keys.push_back(it->name().str());
    return keys;
  }

};
} // namespace

TEST_F(Dictionary, IsTheFixedType42)
{
  ASSERT_NE(KaDbDictionary::desc(), nullptr);
  EXPECT_EQ(KaDbDictionary::desc(), g_kaDbRegistredDwgClasses[42]);
  EXPECT_EQ(KaDbDictionary::desc()->name(), KaString(L"AcDbDictionary"));
  EXPECT_EQ(KaDbDictionary::desc()->dxfName(), KaString(L"DICTIONARY"));
  ASSERT_NE(KaDbDictionaryIterator::desc(), nullptr);
  EXPECT_EQ(KaDbDictionaryIterator::desc()->myParent(), KaRxIterator::desc());
  KaDbDictionaryPtr p = open(KaDb::kForRead);
  EXPECT_EQ(p->isA(), KaDbDictionary::desc());
  EXPECT_EQ(p->newIterator()->isA(), KaDbDictionaryIterator::desc());
  // These are the defaults of a dictionary that nothing has touched yet.
  EXPECT_EQ(p->mergeStyle(), 1);
  EXPECT_FALSE(p->isTreatElementsAsHard());
  EXPECT_EQ(p->numEntries(), 0u);
}

// Adding under "ABC" finds the entry "abc". That entry keeps its first spelling and takes the new
// object, and the object it held before is erased, so the count stays 1.
TEST_F(Dictionary, ReplacingUnderAKeyOfOtherCase)
{
  KaDbDictionaryPtr p = open();
  const KaDbObjectId a = add(p, L"abc");
  const KaDbObjectId b = add(p, L"ABC");
  EXPECT_TRUE(a.isErased());
  EXPECT_EQ(p->getAt(KaString(L"Abc")), b);
  EXPECT_EQ(p->numEntries(), 1u);
  EXPECT_EQ(p->nameAt(b), KaString(L"abc"));
  // The entry's object points back at the dictionary twice, as its owner and through a persistent
  // reactor.
  KaDbObjectPtr pB = b.safeOpenObject(KaDb::kForWrite);
  EXPECT_EQ(pB->ownerId(), m_dictId);
  EXPECT_TRUE(pB->hasPersistentReactor(m_dictId));
  // Setting the same object again changes nothing.
  EXPECT_EQ(p->setAt(L"abc", pB.get()), b);
  EXPECT_EQ(p->numEntries(), 1u);
}

// A key that is empty or starts with an asterisk is stored as *A and the next number, and the text
// after the asterisk is dropped. "*Groups", "*" and "" thus become *A1, *A2 and *A3, so the order
// of the rows matters. A plain key is stored as given.
TEST_F(Dictionary, AnonymousKeysAreNumberedPerDictionary)
{
  KaDbDictionaryPtr p = open();
  struct Case
  {
    const wchar_t* given;
    const wchar_t* stored;
  } cases[] = {{L"*Groups", L"*A1"}, {L"*", L"*A2"}, {L"", L"*A3"}, {L"plain", L"plain"}};
  for (const Case& c : cases)
  {
    const KaDbObjectId id = add(p, c.given);
    EXPECT_EQ(p->nameAt(id), KaString(c.stored)) << c.given;
  }
}

// A miss is reported by a null id, a null object or an empty name, not by an exception. Only the
// lookup that takes a result pointer also tells the reason.
TEST_F(Dictionary, LookupsAndTheirMisses)
{
  KaDbDictionaryPtr p = open();
  const KaDbObjectId a = add(p, L"a");
  KaResult res = eOk;
  EXPECT_TRUE(p->getAt(KaString(L"zz"), &res).isNull());
  EXPECT_EQ(res, eKeyNotFound);
  // res still holds eKeyNotFound here, so this also proves that a successful lookup writes eOk.
  EXPECT_EQ(p->getAt(KaString(L"A"), &res), a);
  EXPECT_EQ(res, eOk);
  EXPECT_TRUE(p->has(a));
  EXPECT_FALSE(p->has(m_dictId));
  EXPECT_TRUE(p->getAt(L"zz", KaDb::kForRead).isNull());
  EXPECT_FALSE(p->getAt(L"a", KaDb::kForRead).isNull());
  EXPECT_TRUE(p->remove(KaString(L"zz")).isNull());
  EXPECT_TRUE(p->nameAt(m_dictId).isEmpty());
}

TEST_F(Dictionary, RefusedChanges)
{
  KaDbDictionaryPtr p = open();
  EXPECT_EQ(kaResultOf([&] { p->setAt(L"x", nullptr); }), static_cast<KaResult>(24));
  KaDbDictionaryPtr loose = KaDbDictionary::createObject();
  KaSmartPtr<KaTestObject> pNew = newObject();
  // Neither the dictionary nor the object belongs to a database, so the entry is refused and the
  // dictionary stays empty.
  EXPECT_EQ(kaResultOf([&] { loose->setAt(L"x", pNew); }), eNotInDatabase);
  EXPECT_EQ(loose->numEntries(), 0u);
  // Gives up the pointer opened for write, so that the next open really yields a read-only
  // dictionary.
  p.release();
  KaDbDictionaryPtr r = open(KaDb::kForRead);
  EXPECT_EQ(kaResultOf([&] { r->setAt(L"x", pNew); }), eNotOpenForWrite);
  EXPECT_EQ(kaResultOf([&] { r->setTreatElementsAsHard(true); }), eNotOpenForWrite);
  // Merge style has no open check.
  r->setMergeStyle(KaDb::kDrcMangleName);
  EXPECT_EQ(r->mergeStyle(), KaDb::kDrcMangleName);
}

// Removing b blanks index 1 instead of moving c down. getByIndex() therefore succeeds at 1 with a
// null id and fails at 3, past the last slot, while numEntries() counts just the two entries left.
TEST_F(Dictionary, RemovalLeavesABlankSlot)
{
  KaDbDictionaryPtr p = open();
  add(p, L"a");
  const KaDbObjectId b = add(p, L"b");
  add(p, L"c");
  EXPECT_EQ(p->remove(KaString(L"B")), b);
  EXPECT_EQ(walk(p, KaRx::kDictCollated), (Keys{L"a", L"c"}));
  KaDbObjectId id;
  EXPECT_TRUE(KaDbDictionaryImpl::getByIndex(p, 1, id));
  EXPECT_TRUE(id.isNull());
  EXPECT_FALSE(KaDbDictionaryImpl::getByIndex(p, 3, id));
  EXPECT_EQ(p->numEntries(), 2u);
  // The removed object keeps its owner; the caller decides its fate.
  EXPECT_EQ(b.safeOpenObject()->ownerId(), m_dictId);
}

// A rename fails, and changes nothing, when the new name belongs to another entry, when it is
// empty, or when the old name is missing. Going from "a" to "A" is allowed because the only match
// is the entry itself. "*x" is numbered as in an addition, and the entry keeps its place in the
// order.
TEST_F(Dictionary, RenamingTable)
{
  struct Case
  {
    const wchar_t* from;
    const wchar_t* to;
    bool ok;
    Keys after;
  } cases[] = {
      {L"a", L"B", false, {L"a", L"b"}}, {L"a", L"A", true, {L"A", L"b"}}, {L"a", L"", false, {L"a", L"b"}},
      {L"zz", L"y", false, {L"a", L"b"}}, {L"b", L"*x", true, {L"a", L"*A1"}},
  };
  for (const Case& c : cases)
  {
    // A new dictionary for each row also restarts the anonymous numbering, which is why *A1 is
    // expected.
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    const KaDbObjectId dictId = m_pDb->addKaDbObject(p);
    add(p, L"a");
    add(p, L"b");
    EXPECT_EQ(p->setName(c.from, c.to), c.ok) << c.from << " " << c.to;
    EXPECT_EQ(walk(p, KaRx::kDictCollated), c.after) << c.from << " " << c.to;
    (void)dictId;
  }
}

// The suggestion is the file name without folders and extension. If that is taken, an underscore
// and a number are added and the stem is cut to stay within the limit: with "Plot" taken, a limit
// of 5 gives "Pl_1" and a limit of 10 gives "Plot_1". A limit of 1 has no room for a suffix, so
// the taken "P" gives an empty name. In "a.b/c" the dot belongs to a folder and does not start an
// extension.
TEST_F(Dictionary, SuggestedNames)
{
  KaDbDictionaryPtr p = open();
  EXPECT_EQ(p->suggestName(L"C:\\plot/styles\\Plot.pc3", 5), KaString(L"Plot"));
  EXPECT_EQ(p->suggestName(L"Plot", 10), KaString(L"Plot"));
  add(p, L"Plot");
  add(p, L"P");
  struct Case
  {
    const wchar_t* name;
    int max;
    const wchar_t* expected;
  } cases[] = {{L"/x/Plot.pc3", 5, L"Pl_1"}, {L"/x/Plot.pc3", 10, L"Plot_1"}, {L"P", 1, L""}, {L"a.b/c", 5, L"c"}};
  for (const Case& c : cases)
    EXPECT_EQ(p->suggestName(c.name, c.max), KaString(c.expected)) << c.name << " " << c.max;
  // With both "Plot" and "Plot_1" taken, the number moves on to 2.
  add(p, L"Plot_1");
  EXPECT_EQ(p->suggestName(L"Plot.pc3", 10), KaString(L"Plot_2"));
}

TEST_F(Dictionary, ThreeIterationOrders)
{
  KaDbDictionaryPtr p = open();
  add(p, L"m");
  const KaDbObjectId z = add(p, L"z");
  add(p, L"a");
  // The entry k is erased before the walks, so none of the three orders may show it.
  const KaDbObjectId gone = add(p, L"k");
  gone.safeOpenObject(KaDb::kForWrite)->erase();
  EXPECT_EQ(walk(p, KaRx::kDictSorted), (Keys{L"a", L"m", L"z"}));
  // Collated means the order of insertion, and reversed is that order backwards, not the sorted
  // one backwards.
  EXPECT_EQ(walk(p, KaRx::kDictCollated), (Keys{L"m", L"z", L"a"}));
  EXPECT_EQ(walk(p, KaRx::kDictReversed), (Keys{L"a", L"z", L"m"}));
  EXPECT_TRUE(p->newIterator(static_cast<KaRx::DictIterType>(3)).isNull());

  KaDbDictionaryIteratorPtr it = p->newIterator(KaRx::kDictCollated);
  EXPECT_TRUE(it->setPosition(z));
  EXPECT_EQ(it->name(), KaString(L"z"));
  // A failed setPosition() must leave the iterator on z, where the checks below still expect it.
  EXPECT_FALSE(it->setPosition(m_dictId));
  EXPECT_EQ(it->objectId(), z);
  EXPECT_FALSE(it->getObject(KaDb::kForRead).isNull());
  EXPECT_FALSE(it->object().isNull());
  // In insertion order only a follows z: the first step reaches it, the second runs off the end,
  // and further steps keep returning false.
  EXPECT_TRUE(it->next());
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->done());
  EXPECT_FALSE(it->next());

  Keys viaRange;
  for (KaDbDictionaryIterator& entry : *p)
    viaRange.push_back(entry.name().str());
  EXPECT_EQ(viaRange, (Keys{L"m", L"z", L"a"}));
}

// This works because a removal leaves a blank slot, so the position stays valid. If later entries
// moved down instead, the walk would skip b and d.
TEST_F(Dictionary, RemovingWhileWalkingInInsertionOrder)
{
  KaDbDictionaryPtr p = open();
  for (const wchar_t* k : {L"a", L"b", L"c", L"d"})
    add(p, k);
  Keys seen;
  for (KaDbDictionaryIteratorPtr it = p->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    seen.push_back(it->name().str());
    p->remove(it->objectId());
  }
  EXPECT_EQ(seen, (Keys{L"a", L"b", L"c", L"d"}));
  EXPECT_EQ(p->numEntries(), 0u);
}

// Only the object is erased, with no call to the dictionary, yet its entry goes too. Undo has to
// restore both the object and its old place before b.
TEST_F(Dictionary, ErasingAnEntryTakesItOutAndUndoPutsItBack)
{
  {
    KaDbDictionaryPtr p = open();
    add(p, L"a");
    add(p, L"b");
  }
  startUndo();
  const KaDbObjectId a = open(KaDb::kForRead)->getAt(KaString(L"a"));
  EXPECT_EQ(a.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  EXPECT_FALSE(open(KaDb::kForRead)->has(KaString(L"a")));
  m_pDb->undo();
  KaDbDictionaryPtr r = open(KaDb::kForRead);
  EXPECT_FALSE(a.isErased());
  EXPECT_EQ(r->getAt(KaString(L"a")), a);
  EXPECT_EQ(walk(r, KaRx::kDictCollated), (Keys{L"a", L"b"}));
}

TEST_F(Dictionary, PartialUndoOfEachChange)
{
  struct Case
  {
    const char* name;
    // The fixture is passed in because add() is its member and some changes need it.
    std::function<void(Dictionary*, KaDbDictionary*)> change;
  } cases[] = {
      {"remove the middle", [](Dictionary*, KaDbDictionary* p) { p->remove(KaString(L"b")); }},
      {"remove two", [](Dictionary*, KaDbDictionary* p) { p->remove(KaString(L"b")); p->remove(KaString(L"a")); }},
      {"add", [](Dictionary* t, KaDbDictionary* p) { t->add(p, L"d"); }},
      {"rename", [](Dictionary*, KaDbDictionary* p) { p->setName(L"b", L"*x"); }},
      {"replace", [](Dictionary* t, KaDbDictionary* p) { t->add(p, L"B"); }},
  };
  for (const Case& c : cases)
  {
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    const KaDbObjectId dictId = m_pDb->addKaDbObject(p);
    add(p, L"a");
    const KaDbObjectId b = add(p, L"b");
    add(p, L"c");
    p.release();
    startUndo();
    {
      KaDbDictionaryPtr q = KaDbDictionary::cast(dictId.safeOpenObject(KaDb::kForWrite).get());
      c.change(this, q);
    }
    m_pDb->undo();
    KaDbDictionaryPtr r = KaDbDictionary::cast(dictId.safeOpenObject(KaDb::kForRead).get());
    EXPECT_EQ(walk(r, KaRx::kDictCollated), (Keys{L"a", L"b", L"c"})) << c.name;
    // The collated walk checks the order of the slots and the sorted walk the order by key, so an
    // undo that restored only one of them is caught.
    EXPECT_EQ(walk(r, KaRx::kDictSorted), (Keys{L"a", L"b", L"c"})) << c.name;
    EXPECT_EQ(r->getAt(KaString(L"b")), b) << c.name;
    EXPECT_EQ(r->numEntries(), 3u) << c.name;
  }
}

// A dictionary outside a database accepts an object that is already in one, but has no id yet to
// leave on it as a reactor. That link is made when the dictionary, by then added, is closed by
// release().
TEST_F(Dictionary, FilledBeforeItHadAnIdTakesOverItsEntriesAtFirstClose)
{
  KaSmartPtr<KaTestObject> pEntry = newObject();
  const KaDbObjectId entry = m_pDb->addKaDbObject(pEntry);
  KaDbDictionaryPtr p = KaDbDictionary::createObject();
  p->setAt(L"e", pEntry);
  pEntry.release();
  const KaDbObjectId dictId = m_pDb->addKaDbObject(p);
  p.release();
  EXPECT_TRUE(entry.safeOpenObject()->hasPersistentReactor(dictId));
}

TEST_F(Dictionary, CleaningErasedItems)
{
  KaDbDictionaryPtr p = open();
  add(p, L"a");
  const KaDbObjectId b = add(p, L"b");
  startUndo(); // keeps the erased object attached to its id
  KaDbDictionaryImpl* pImpl = KaDbDictionaryImpl::getImpl(p);
  // Erased behind the dictionary's back: the entry stays until cleaned.
  static_cast<KaDbStub*>(b)->setFlags(kStubErased, true);
  EXPECT_EQ(p->numEntries(), 2u);
  pImpl->cleanErasedItems();
  EXPECT_EQ(p->numEntries(), 1u);
  // Cleaning blanks the slot of b but does not drop it: one entry is left in two slots.
  // clearItems() below drops the slots as well.
  EXPECT_EQ(pImpl->items().size(), 2u);
  static_cast<KaDbStub*>(b)->setFlags(kStubErased, false);
  KaDbDictionaryImpl::clearItems(p);
  EXPECT_EQ(pImpl->items().size(), 0u);
}

// The first lookups after many additions sort the key index; readers on several threads do it once.
TEST_F(Dictionary, ConcurrentLookupsSortTheIndexOnce)
{
  KaDbDictionaryPtr p = open();
  std::vector<std::pair<std::wstring, KaDbObjectId>> entries;
  // Counting down from 300 adds the keys out of order, so the index really needs sorting when the
  // threads start.
  for (int i = 300; i > 0; --i)
  {
    const std::wstring key = L"k" + std::to_wstring(i);
    entries.emplace_back(key, add(p, key.c_str()));
  }
  std::vector<std::thread> readers;
  std::atomic<int> misses{0};
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      // The threads only read entries and p, so the miss counter is the one thing they write in
      // this loop, and it is atomic.
      for (const auto& [key, id] : entries)
        if (p->getAt(KaString(key.c_str())) != id)
          ++misses;
    });
  for (std::thread& t : readers)
    t.join();
  EXPECT_EQ(misses.load(), 0);
}
