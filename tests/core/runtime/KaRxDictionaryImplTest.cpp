/*
 * Checks a dictionary that reaches its items by key or by numeric id, in two variants that differ
 * in whether the case of keys matters. The typed tests run the same expectations on both through
 * the KaRxDictionary interface, and CaseOfKeys covers the difference. Ids are positions in an
 * array: removing an item in the middle leaves a hole that a later putAt fills, while removing the
 * last one shortens the array. Key lookups and sorted iteration depend on an order by key that
 * resetKey disturbs, so several tests read or write directly after a rename, the last one from
 * many threads at once.
 */
#include "KaRxDictionaryImpl.h"
#include "KaResultOf.h"
#include "KaThreadsCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
// The number makes an item recognisable after it has passed through the dictionary as a plain
// KaRxObject.
class Value : public KaRxObject
{
public:
  explicit Value(int n) : m_n(n) {}
  int m_n;
};
using ValuePtr = KaSmartPtr<Value>;

ValuePtr makeValue(int n)
{
  return KaRxObjectImpl<Value>::createObject(n);
}
// Null becomes -1, which no test stores, so a missing item cannot pass for a real one. The
// static_cast requires that only Value objects are put in.
int valueOf(const KaRxObjectPtr& p)
{
  return p.isNull() ? -1 : static_cast<Value*>(p.get())->m_n;
}

template <class Dictionary>
KaRxDictionaryPtr makeDictionary()
{
  return KaRxObjectImpl<Dictionary, KaRxDictionary>::createObject();
}

// The dictionary's items by iteration: key, id and value of each.
struct Visit
{
  std::wstring key;
  KaUInt32 id;
  int value;
  bool operator==(const Visit&) const = default;
};
// Flattens one iteration into a vector, so that order, ids and values are checked in a single
// comparison.
std::vector<Visit> walk(KaRxDictionary& dictionary, KaRx::DictIterType type)
{
  std::vector<Visit> out;
  for (KaRxDictionaryIteratorPtr it = dictionary.newIterator(type); !it->done(); it->next())
    out.push_back({it->getKey().str(), it->id(), valueOf(it->object())});
  return out;
}


// Every test runs on both instantiations.
template <class Dictionary>
class KaRxDictionaryImplTest : public ::testing::Test
{
protected:
  KaRxDictionaryPtr m_pDict = makeDictionary<Dictionary>();
  KaRxDictionary& dict() { return *m_pDict; }
  // Values count up from 0 in the order of the keys. In an empty dictionary the ids do the same,
  // so {a, b} gives a id 0 and value 0, b id 1 and value 1.
  void fill(std::initializer_list<const wchar_t*> keys)
  {
    int n = 0;
    for (const wchar_t* key : keys)
      dict().putAt(key, makeValue(n++));
  }
};
using Instantiations = ::testing::Types<KaRxDictionaryImplNoCase, KaRxDictionaryImplCase>;
TYPED_TEST_SUITE(KaRxDictionaryImplTest, Instantiations);
} // namespace

TYPED_TEST(KaRxDictionaryImplTest, PutAtGivesNextIdAndReplacesKeepingId)
{
  KaRxDictionary& d = this->dict();
  // Starts at a value no item gets here, so that the 0 expected below must have been written by
  // putAt.
  KaUInt32 id = 77;
  EXPECT_TRUE(d.putAt(L"b", makeValue(1), &id).isNull());
  EXPECT_EQ(id, 0u);
  EXPECT_TRUE(d.putAt(L"a", makeValue(2), &id).isNull());
  EXPECT_EQ(id, 1u);
  // Putting an existing key returns the value it replaces and reports the old id; the count stays
  // at 2.
  EXPECT_EQ(valueOf(d.putAt(L"b", makeValue(3), &id)), 1);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(d.numEntries(), 2u);
  EXPECT_EQ(valueOf(d.getAt(L"b")), 3);
  EXPECT_EQ(valueOf(d.getAt(1u)), 2);
  EXPECT_TRUE(d.getAt(2u).isNull());
  EXPECT_TRUE(d.getAt(L"c").isNull());
  EXPECT_EQ(d.idAt(L"a"), 1u);
  // An unknown key gives the id with all bits set instead of an error.
  EXPECT_EQ(d.idAt(L"zz"), 0xFFFFFFFFu);
  EXPECT_EQ(d.keyAt(1u), KaString(L"a"));
}

TYPED_TEST(KaRxDictionaryImplTest, RemovedIdsAreReused)
{
  KaRxDictionary& d = this->dict();
  this->fill({L"a", L"b", L"c", L"d"});
  KaUInt32 id = 0;
  // Middle items become holes, most recently removed first in line.
  EXPECT_EQ(valueOf(d.remove(L"b")), 1);
  EXPECT_EQ(valueOf(d.remove(2u)), 2);
  EXPECT_TRUE(d.remove(2u).isNull());
  EXPECT_EQ(d.numEntries(), 2u);
  EXPECT_FALSE(d.has(1u));
  // A hole keeps its old key readable by id, even though has and getAt treat the item as gone.
  EXPECT_EQ(d.keyAt(1u), KaString(L"b"));
  // Holes are reused last in, first out: b left id 1 and then c left id 2, so x gets 2 and y gets
  // 1. With no hole left, z is appended as 4.
  d.putAt(L"x", makeValue(10), &id);
  EXPECT_EQ(id, 2u);
  d.putAt(L"y", makeValue(11), &id);
  EXPECT_EQ(id, 1u);
  d.putAt(L"z", makeValue(12), &id);
  EXPECT_EQ(id, 4u);

  // The last item leaves the array, so its id comes straight back.
  EXPECT_EQ(valueOf(d.remove(L"z")), 12);
  // Past the end of the array keyAt throws, in contrast to a hole.
  EXPECT_EQ(kaResultOf([&] { (void)d.keyAt(4u); }), eInvalidIndex);
  d.putAt(L"w", makeValue(13), &id);
  EXPECT_EQ(id, 4u);
  EXPECT_EQ(d.numEntries(), 5u);
  EXPECT_TRUE(d.remove(L"nothing").isNull());
}

TYPED_TEST(KaRxDictionaryImplTest, RemovingTheOnlyItem)
{
  KaRxDictionary& d = this->dict();
  this->fill({L"a", L"only"});
  // Id 0 is not the last position, so it becomes a hole; id 1, removed below, is the last and
  // leaves the array.
  d.remove(L"a");
  EXPECT_EQ(d.numEntries(), 1u);
  EXPECT_EQ(valueOf(d.remove(1u)), 1);
  EXPECT_EQ(d.numEntries(), 0u);
  EXPECT_FALSE(d.has(L"only"));
  EXPECT_FALSE(d.has(1u));
  // Id 0 stayed as a hole, so its key is still there; id 1 left the array.
  EXPECT_EQ(d.keyAt(0u), KaString(L"a"));
  EXPECT_EQ(kaResultOf([&] { (void)d.keyAt(1u); }), eInvalidIndex);
  // The hole at id 0 is still in the array, and each kind of iterator must skip it.
  EXPECT_TRUE(walk(d, KaRx::kDictSorted).empty());
  EXPECT_TRUE(walk(d, KaRx::kDictCollated).empty());
  EXPECT_TRUE(walk(d, KaRx::kDictReversed).empty());
}

TYPED_TEST(KaRxDictionaryImplTest, ResetKeyResortsLazily)
{
  KaRxDictionary& d = this->dict();
  this->fill({L"a", L"m", L"t"});
  EXPECT_TRUE(d.resetKey(0u, L"z"));
  // Ids run from 0 to 2, so 3 names no item: the result is false, with no exception.
  EXPECT_FALSE(d.resetKey(3u, L"q"));
  EXPECT_EQ(valueOf(d.getAt(L"z")), 0);
  EXPECT_FALSE(d.has(L"a"));
  EXPECT_EQ(d.idAt(L"z"), 0u);

  EXPECT_TRUE(d.resetKey(2u, L"b"));
  // The keys by id are now z, m, b, which sorts to ids 2, 1, 0.
  const std::vector<Visit> expected = {{L"b", 2, 2}, {L"m", 1, 1}, {L"z", 0, 0}};
  EXPECT_EQ(walk(d, KaRx::kDictSorted), expected);
  EXPECT_TRUE(d.resetKey(1u, L"c"));
  KaUInt32 id = 0;
  // Comes directly after a rename with no read in between, so the insertion itself has to cope
  // with a disturbed key order.
  d.putAt(L"a", makeValue(5), &id);
  EXPECT_EQ(id, 3u);
  EXPECT_EQ(valueOf(d.remove(L"c")), 1);
  EXPECT_EQ(d.numEntries(), 3u);
}

TYPED_TEST(KaRxDictionaryImplTest, IteratorsInKeyIdAndReverseOrder)
{
  KaRxDictionary& d = this->dict();
  this->fill({L"delta", L"alpha", L"echo", L"charlie", L"bravo"});
  // Removes ids 2 and 0, leaving alpha at 1, charlie at 3 and bravo at 4.
  d.remove(L"echo");
  d.remove(0u);
  EXPECT_EQ(walk(d, KaRx::kDictSorted), (std::vector<Visit>{{L"alpha", 1, 1}, {L"bravo", 4, 4}, {L"charlie", 3, 3}}));
  // Collated order follows the id, and reversed order is that backwards, not the sorted keys
  // backwards.
  EXPECT_EQ(walk(d, KaRx::kDictCollated), (std::vector<Visit>{{L"alpha", 1, 1}, {L"charlie", 3, 3}, {L"bravo", 4, 4}}));
  EXPECT_EQ(walk(d, KaRx::kDictReversed), (std::vector<Visit>{{L"bravo", 4, 4}, {L"charlie", 3, 3}, {L"alpha", 1, 1}}));
  EXPECT_TRUE(d.newIterator(static_cast<KaRx::DictIterType>(3)).isNull());

  // next reports whether an item remains; a finished iterator gives no object and no id.
  KaRxDictionaryIteratorPtr it = d.newIterator(KaRx::kDictReversed);
  // Starting on the first of three items, two steps succeed and the third runs off the end.
  EXPECT_TRUE(it->next());
  EXPECT_TRUE(it->next());
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->done());
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->object().isNull());
  EXPECT_EQ(kaResultOf([&] { (void)it->id(); }), eInvalidIndex);
  EXPECT_EQ(kaResultOf([&] { (void)it->getKey(); }), eInvalidIndex);
}

TYPED_TEST(KaRxDictionaryImplTest, PutAtByIdAndFailures)
{
  KaRxDictionary& d = this->dict();
  this->fill({L"a", L"b"});
  EXPECT_EQ(valueOf(d.putAt(1u, makeValue(9))), 1);
  EXPECT_EQ(valueOf(d.getAt(L"b")), 9);
  // Putting by id only replaces. Id 2 would be the next one free, but without a key no item can be
  // added.
  EXPECT_EQ(kaResultOf([&] { d.putAt(2u, makeValue(4)); }), eKeyNotFound);
  EXPECT_EQ(d.numEntries(), 2u);
  EXPECT_TRUE(d.getAt(2u).isNull());
  EXPECT_EQ(kaResultOf([&] { (void)d.keyAt(0xFFFFFFFFu); }), eInvalidIndex);
}

TYPED_TEST(KaRxDictionaryImplTest, ReferencesToValuesAndDictionary)
{
  ValuePtr kept = makeValue(1);
  ValuePtr removed = makeValue(2);
  {
    KaRxDictionaryPtr pDict = makeDictionary<TypeParam>();
    pDict->putAt(L"k", kept);
    pDict->putAt(L"r", removed);
    // One reference is held here and one by the dictionary; removing an item gives the latter
    // back.
    EXPECT_EQ(kept->numRefs(), 2);
    pDict->remove(L"r");
    EXPECT_EQ(removed->numRefs(), 1);

    // An iterator keeps its dictionary alive.
    KaRxDictionaryIteratorPtr it = pDict->newIterator(KaRx::kDictCollated);
    // From here on only the iterator holds the dictionary.
    pDict = nullptr;
    EXPECT_EQ(valueOf(it->object()), 1);
    EXPECT_EQ(it->getKey(), KaString(L"k"));
  }
  EXPECT_EQ(kept->numRefs(), 1);
}

TEST(KaRxDictionaryImplCaseTest, CaseOfKeys)
{
  KaRxDictionaryPtr noCase = makeDictionary<KaRxDictionaryImplNoCase>();
  KaRxDictionaryPtr withCase = makeDictionary<KaRxDictionaryImplCase>();
  EXPECT_FALSE(noCase->isCaseSensitive());
  EXPECT_TRUE(withCase->isCaseSensitive());
  for (KaRxDictionary* d : {noCase.get(), withCase.get()})
  {
    d->putAt(L"Layer", makeValue(1));
    d->putAt(L"LAYER", makeValue(2));
  }
  EXPECT_EQ(noCase->numEntries(), 1u);
  EXPECT_EQ(valueOf(noCase->getAt(L"layer")), 2);
  // The second put replaced the value but kept the first spelling of the key.
  EXPECT_EQ(noCase->keyAt(0u), KaString(L"Layer"));
  EXPECT_EQ(withCase->numEntries(), 2u);
  EXPECT_FALSE(withCase->has(L"layer"));
  EXPECT_EQ(valueOf(withCase->getAt(L"Layer")), 1);
}

// Readers, iterators and a writer at once; the writer keeps re-keying so readers also race the lazy sort.
TYPED_TEST(KaRxDictionaryImplTest, ConcurrentReadersAndWriter)
{
  KaRxDictionary& d = this->dict();
  constexpr int kKeys = 64;
  for (int i = 0; i < kKeys; ++i)
    d.putAt(KaString(L"key" + std::to_wstring(i)), makeValue(i));

  constexpr int kReaders = 4;
  // Covers the four readers and the writer, from before the first thread starts until all have
  // been joined.
  kaThreadsCounter().increase(kReaders + 1);
  // One element per reader, so the counts need no lock.
  std::vector<int> failures(kReaders, 0);
  std::vector<std::thread> threads;
  for (int r = 0; r < kReaders; ++r)
  {
    threads.emplace_back([&d, &failures, r] {
      for (int round = 0; round < 300; ++round)
      {
        // The step of 7 shares no factor with 64, so each reader gets round to every key; reader 1
        // starts with 1, 8, 15.
        const int i = (round * 7 + r) % kKeys;
        // Even keys never change; odd keys are renamed back and forth by the writer.
        if (i % 2 == 0 && valueOf(d.getAt(KaString(L"key" + std::to_wstring(i)))) != i)
          ++failures[r];
        int visited = 0;
        KaString previous;
        for (KaRxDictionaryIteratorPtr it = d.newIterator(); !it->done(); it->next(), ++visited)
        {
          // Keys must never descend within one iteration, even while the writer renames items.
          if (visited > 0 && it->getKey() < previous)
            ++failures[r];
          previous = it->getKey();
        }
        // Renaming neither adds nor removes items, so each pass must meet exactly 64.
        if (visited != kKeys)
          ++failures[r];
      }
    });
  }
  threads.emplace_back([&d] {
    for (int round = 0; round < 300; ++round)
    {
      // Always odd, since 64 is even: rounds 0, 31 and 32 give 1, 63 and 1. The even keys that
      // readers check by value are never touched.
      const KaUInt32 id = static_cast<KaUInt32>((round * 2 + 1) % kKeys);
      const std::wstring base = L"key" + std::to_wstring(id);
      d.resetKey(id, KaString(round % 2 ? base : L"renamed" + base));
    }
  });
  // All threads must finish before the counter is lowered and the failures are read, and before
  // the locals they refer to go away.
  for (std::thread& t : threads)
    t.join();
  kaThreadsCounter().decrease(kReaders + 1);

  for (int r = 0; r < kReaders; ++r)
    EXPECT_EQ(failures[r], 0) << "reader " << r;
  EXPECT_EQ(d.numEntries(), static_cast<KaUInt32>(kKeys));
}
