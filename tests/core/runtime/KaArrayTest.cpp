/*
 * Checks the KaArray container: growth, copy on write, insertion and removal, range checks and
 * memory overflow. The tests use int, string and Tracked elements; Tracked counts its live
 * instances, and the fixture compares that count with zero after each test. Arrays are filled by
 * iota or by appends and read back as plain vectors through valuesOf. Copies share one buffer
 * until one of them is accessed non-const, so tests read through const references where the
 * identity of the buffer matters.
 */
#include "KaArray.h"
#include "KaResultOf.h"
#include "KaString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
using IntArray = KaArray<int, KaMemoryAllocator<int>>;
using StrArray = KaArray<KaString>;

// Counts live instances, so leaks and double destructions show up as a non-zero balance.
struct Tracked
{
  static int s_live;
  int value = 0;
  Tracked() { ++s_live; }
  Tracked(int v) : value(v) { ++s_live; }
  Tracked(const Tracked& o) : value(o.value) { ++s_live; }
  // The source is marked with -1, so an element read after being moved from shows up in value
  // checks. It stays alive until its own destructor runs, hence the increment here.
  Tracked(Tracked&& o) noexcept : value(o.value) { o.value = -1; ++s_live; }
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&& o) noexcept
  {
    value = o.value;
    o.value = -1;
    return *this;
  }
  ~Tracked() { --s_live; }
  bool operator==(const Tracked& o) const { return value == o.value; }
};
int Tracked::s_live = 0;

// Takes the array by const reference so that reading does not unshare its buffer. Values are
// narrowed to int, so an unsigned 64-bit value with all bits set comes back as -1.
template <class Array>
std::vector<int> valuesOf(const Array& a)
{
  std::vector<int> out;
  for (unsigned i = 0; i < a.length(); ++i)
    out.push_back(static_cast<int>(a.at(i)));
  return out;
}
std::vector<int> valuesOf(const KaArray<Tracked>& a)
{
  std::vector<int> out;
  for (const Tracked& t : a)
    out.push_back(t.value);
  return out;
}

// Appends 0 to n-1 one at a time, so the final physical length follows from the growth rule and
// not from n alone: iota(11, 10, 0) ends with 16 slots.
template <class Array>
Array iota(unsigned n, unsigned physical = 0, int grow = 8)
{
  Array a(physical, grow);
  for (unsigned i = 0; i < n; ++i)
    a.append(static_cast<int>(i));
  return a;
}


class KaArrayTest : public ::testing::Test
{
protected:
  void TearDown() override { EXPECT_EQ(Tracked::s_live, 0); }
};
} // namespace

TEST_F(KaArrayTest, DefaultArrayIsEmptyAndCopyingItAllocatesNothing)
{
  const int countBefore = KaArrayBuffer::g_empty_array_buffer.m_nRefCounter;
  {
    const IntArray a;
    EXPECT_EQ(a.length(), 0u);
    EXPECT_EQ(a.physicalLength(), 0u);
    EXPECT_EQ(a.begin(), nullptr);
    EXPECT_EQ(a.end(), nullptr);
    EXPECT_EQ(a.data(), nullptr);
    const IntArray b(a);
    EXPECT_EQ(b.physicalLength(), 0u);
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(KaArrayBuffer::g_empty_array_buffer.m_nRefCounter, countBefore + 2);
  }
  EXPECT_EQ(KaArrayBuffer::g_empty_array_buffer.m_nRefCounter, countBefore);
}

TEST_F(KaArrayTest, GrowStepZeroMeansEight)
{
  IntArray a = iota<IntArray>(11, 10, 0);
  EXPECT_EQ(a.growLength(), 8);
  // The eleventh element does not fit in ten slots. With the step taken as 8, the needed 11 is
  // rounded up to 16.
  EXPECT_EQ(a.physicalLength(), 16u);
  EXPECT_EQ(valuesOf(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(KaArrayTest, GrowthRuleOnAppend)
{
  struct Case
  {
    int grow;
    // Slots after a fifth element enters a full buffer of four: -50 adds half of 4 and gives 6,
    // -75 adds 3 and gives 7, and a step of 2 rounds 5 up to 6.
    unsigned expected;
  };
  // Percent steps grow by that share of the logical length; positive steps round up to a multiple.
  for (const Case& c : {Case{-100, 8}, Case{-50, 6}, Case{-75, 7}, Case{1, 5}, Case{2, 6}, Case{5, 5}})
  {
    SCOPED_TRACE(c.grow);
    IntArray plain = iota<IntArray>(4, 4, c.grow);
    KaArray<Tracked> objects(4, c.grow);
    for (int i = 0; i < 4; ++i)
      objects.append(Tracked(i));
    ASSERT_EQ(plain.physicalLength(), 4u);
    plain.append(4);
    objects.append(Tracked(4));
    EXPECT_EQ(plain.physicalLength(), c.expected);
    EXPECT_EQ(objects.physicalLength(), c.expected);
    EXPECT_EQ(valuesOf(plain), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(valuesOf(objects), (std::vector<int>{0, 1, 2, 3, 4}));
  }
}

TEST_F(KaArrayTest, ResizeRoundsPhysicalLengthToGrowStep)
{
  IntArray a(0, 5);
  a.resize(7);
  EXPECT_EQ(a.length(), 7u);
  EXPECT_EQ(a.physicalLength(), 10u);
}

TEST_F(KaArrayTest, DefaultArrayTakesGrowStepOfSharedEmptyBuffer)
{
  StrArray a;
  a.append(L"x");
  EXPECT_EQ(a.growLength(), KaArrayBuffer::g_empty_array_buffer.m_nGrowBy);
  EXPECT_EQ(a.physicalLength(), 1u);
  EXPECT_EQ(KaArrayBuffer::g_empty_array_buffer.m_nLength, 0u);
}

TEST_F(KaArrayTest, WriteUnsharesOnlyTheWrittenArray)
{
  StrArray a;
  a.append(L"a");
  a.append(L"b");
  StrArray b(a);
  // Non-const access separates shared arrays, so calling data() on a or b directly would change
  // the very sharing under test.
  const StrArray& ca = a;
  const StrArray& cb = b;
  const KaString* pShared = ca.data();
  EXPECT_EQ(cb.data(), pShared);

  b.setAt(0, L"z");
  EXPECT_EQ(ca.data(), pShared);
  EXPECT_NE(cb.data(), pShared);
  EXPECT_EQ(ca.at(0), KaString(L"a"));
  EXPECT_EQ(cb.at(0), KaString(L"z"));

  // Non-constant access counts as a write too.
  StrArray c(a);
  // The array is not const, so operator[] hands out a writable reference, and the buffer must be
  // copied before that reference is given out.
  c[1] = L"y";
  EXPECT_EQ(ca.at(1), KaString(L"b"));
  EXPECT_EQ(ca.data(), pShared);
}

TEST_F(KaArrayTest, CopyAssignmentSharesAndMoveLeavesSourceEmpty)
{
  {
    KaArray<Tracked> a;
    a.append(Tracked(1));
    KaArray<Tracked> b;
    b.append(Tracked(2));
    b = a;
    b = b;
    EXPECT_EQ(static_cast<const KaArray<Tracked>&>(b).data(), static_cast<const KaArray<Tracked>&>(a).data());
    KaArray<Tracked> c(std::move(a));
    // The buffer lives on in b and c; the moved-from array falls back to no storage and can be
    // assigned again, as happens below.
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.physicalLength(), 0u);
    EXPECT_EQ(valuesOf(c), std::vector<int>{1});
    a = std::move(c);
    EXPECT_EQ(valuesOf(a), std::vector<int>{1});
    EXPECT_TRUE(c.empty());
  }
  EXPECT_EQ(Tracked::s_live, 0);
}

TEST_F(KaArrayTest, AppendingOwnElement)
{
  struct Case
  {
    unsigned physical;
    bool shared;
  };
  // Full buffer (reallocates), room left (no reallocation), shared buffer (copy first).
  for (const Case& c : {Case{3, false}, Case{8, false}, Case{8, true}})
  {
    SCOPED_TRACE(c.physical * 10 + c.shared);
    StrArray s(c.physical, 8);
    KaArray<Tracked> t(c.physical, 8);
    IntArray n(c.physical, 8);
    for (int i = 0; i < 3; ++i)
    {
      s.append(KaString(std::to_wstring(i)));
      t.append(Tracked(i));
      n.append(i);
    }
    StrArray sCopy;
    KaArray<Tracked> tCopy;
    if (c.shared)
    {
      sCopy = s;
      tCopy = t;
    }
    const StrArray& cs = s;
    const KaArray<Tracked>& ct = t;
    const IntArray& cn = n;
    // The argument refers into the array's own buffer, which the append may replace, so the value
    // must be secured before the old buffer goes. The return value is the new element's index.
    EXPECT_EQ(s.append(cs.at(1)), 3u);
    t.push_back(ct.at(1));
    EXPECT_EQ(n.append(cn.at(1)), 3u);
    EXPECT_EQ(cs.at(3), KaString(L"1"));
    EXPECT_EQ(valuesOf(t), (std::vector<int>{0, 1, 2, 1}));
    EXPECT_EQ(valuesOf(n), (std::vector<int>{0, 1, 2, 1}));
    // Inserting an own element works the same way.
    s.insertAt(0, cs.at(2));
    // Shifting {0, 1, 2, 1} right from index 1 puts 2 into slot 3, so a reference read after the
    // shift would insert 2 instead of 1.
    t.insertAt(1, ct.at(3));
    EXPECT_EQ(cs.at(0), KaString(L"2"));
    EXPECT_EQ(valuesOf(t), (std::vector<int>{0, 1, 1, 2, 1}));
  }
}

TEST_F(KaArrayTest, InsertAtBounds)
{
  IntArray a = iota<IntArray>(3);
  a.insertAt(3, 7);
  EXPECT_EQ(valuesOf(a), (std::vector<int>{0, 1, 2, 7}));
  a.insertAt(0, 9);
  a.insertAt(2, 8);
  EXPECT_EQ(valuesOf(a), (std::vector<int>{9, 0, 8, 1, 2, 7}));

  try
  {
    // The length is now 6, so 6 would still append and 7 is the first index refused.
    a.insertAt(7, 5);
    FAIL() << "no error for an index beyond the length";
  }
  catch (const KaError_InvalidIndex& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  EXPECT_EQ(valuesOf(a), (std::vector<int>{9, 0, 8, 1, 2, 7}));

  KaArray<Tracked> t;
  t.insertAtMove(0, Tracked(4));
  t.insertAtMove(0, Tracked(3));
  EXPECT_EQ(valuesOf(t), (std::vector<int>{3, 4}));
  EXPECT_EQ(kaResultOf([&] { t.insertAtMove(3, Tracked(1)); }), eInvalidIndex);
}

TEST_F(KaArrayTest, RemovalOperations)
{
  IntArray a = iota<IntArray>(5);
  // Both bounds are inclusive: removing 1 to 2 from five elements leaves three.
  a.removeSubArray(1, 2);
  EXPECT_EQ(valuesOf(a), (std::vector<int>{0, 3, 4}));

  KaArray<Tracked> t;
  for (int i = 0; i < 5; ++i)
    t.append(Tracked(i));
  KaArray<Tracked> shared(t);
  t.removeSubArray(1, 2);
  EXPECT_EQ(valuesOf(t), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(valuesOf(shared), (std::vector<int>{0, 1, 2, 3, 4}));
  t.removeAt(0);
  t.removeLast();
  EXPECT_EQ(valuesOf(t), (std::vector<int>{3}));
  // The second argument is the index where the search starts: 3 lies beyond index 1 and is
  // removed, while 0 sits at index 0 and is not found.
  EXPECT_TRUE(shared.remove(Tracked(3), 1));
  EXPECT_FALSE(shared.remove(Tracked(0), 1));
  EXPECT_EQ(valuesOf(shared), (std::vector<int>{0, 1, 2, 4}));
  auto next = shared.erase(shared.begin() + 1);
  EXPECT_EQ(next->value, 2);

  IntArray empty;
  empty.removeLast();
  EXPECT_TRUE(empty.empty());
}

TEST_F(KaArrayTest, BadIndexesAndRangesThrow)
{
  IntArray a = iota<IntArray>(5);
  const IntArray& ca = a;
  struct Case
  {
    const char* name;
    std::function<void()> call;
    KaResult expected;
  };
  // Every call must fail before it changes anything, since one array serves the whole table and is
  // compared with its original contents after each call.
  const Case cases[] = {
      {"removeAt at length", [&] { a.removeAt(5); }, eInvalidIndex},
      {"removeSubArray start out", [&] { a.removeSubArray(5, 5); }, eInvalidIndex},
      {"removeSubArray end out", [&] { a.removeSubArray(0, 5); }, eInvalidIndex},
      {"removeSubArray end before start", [&] { a.removeSubArray(3, 2); }, eInvalidIndex},
      {"at", [&] { (void)ca.at(5); }, eInvalidIndex},
      {"getAt", [&] { (void)ca.getAt(9); }, eInvalidIndex},
      {"find start out", [&] { (void)ca.contains(1, 5); }, eInvalidIndex},
      {"remove start out", [&] { a.remove(1, 7); }, eInvalidIndex},
      {"erase at end", [&] { a.erase(ca.end()); }, eInvalidIndex},
      {"insert range beyond end", [&] { a.insert(ca.end() + 1, ca.begin(), ca.end()); }, eInvalidInput},
      {"insert reversed range", [&] { a.insert(ca.begin(), ca.end(), ca.begin()); }, eInvalidInput},
      {"assign reversed range", [&] { a.assign(ca.end(), ca.begin()); }, eInvalidInput},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kaResultOf(c.call), c.expected);
    EXPECT_EQ(valuesOf(a), (std::vector<int>{0, 1, 2, 3, 4}));
  }
  IntArray empty;
  EXPECT_EQ(kaResultOf([&] { (void)empty.first(); }), eInvalidIndex);
  EXPECT_EQ(kaResultOf([&] { (void)empty.last(); }), eInvalidIndex);
}

TEST_F(KaArrayTest, SetPhysicalLength)
{
  IntArray a = iota<IntArray>(5);
  a.setPhysicalLength(2);
  EXPECT_EQ(a.physicalLength(), 2u);
  EXPECT_EQ(valuesOf(a), (std::vector<int>{0, 1}));

  KaArray<Tracked> t;
  for (int i = 0; i < 5; ++i)
    t.append(Tracked(i));
  KaArray<Tracked> shared(t);
  t.setPhysicalLength(2);
  EXPECT_EQ(valuesOf(t), (std::vector<int>{0, 1}));
  EXPECT_EQ(valuesOf(shared), (std::vector<int>{0, 1, 2, 3, 4}));
  // reserve only enlarges: the five appends had already led to eight slots, so 3 changes nothing
  // and 20 is taken as given.
  shared.reserve(3);
  EXPECT_EQ(shared.physicalLength(), 8u);
  shared.reserve(20);
  EXPECT_EQ(shared.physicalLength(), 20u);

  const int countBefore = KaArrayBuffer::g_empty_array_buffer.m_nRefCounter;
  t.setPhysicalLength(0);
  // At zero the array gives up its own buffer and refers to the global empty one again, which
  // raises that count by one and brings back its step.
  EXPECT_EQ(KaArrayBuffer::g_empty_array_buffer.m_nRefCounter, countBefore + 1);
  EXPECT_EQ(t.physicalLength(), 0u);
  EXPECT_EQ(t.data(), nullptr);
  EXPECT_EQ(t.growLength(), KaArrayBuffer::g_empty_array_buffer.m_nGrowBy);
}

TEST_F(KaArrayTest, FindAndContains)
{
  const IntArray empty;
  // A marker to show that a failed find leaves the output untouched. On an empty array even the
  // largest start is accepted, though on a filled one a start at the length throws.
  unsigned index = 77;
  for (unsigned start : {0u, 1u, 0xFFFFFFFFu})
    EXPECT_FALSE(empty.find(3, index, start));
  EXPECT_EQ(index, 77u);

  IntArray a;
  for (int v : {4, 7, 4, 9})
    a.append(v);
  EXPECT_TRUE(a.find(4, index));
  EXPECT_EQ(index, 0u);
  EXPECT_TRUE(a.find(4, index, 1));
  EXPECT_EQ(index, 2u);
  EXPECT_FALSE(a.contains(7, 2));
  EXPECT_TRUE(a.contains(9));
}

TEST_F(KaArrayTest, ClearKeepsPhysicalLength)
{
  StrArray a(6, 3);
  a.append(L"p");
  a.append(L"q");
  StrArray shared(a);
  // The buffer is shared, so clearing must leave the other array's two elements alone and still
  // give this one six slots.
  a.clear();
  EXPECT_EQ(a.length(), 0u);
  EXPECT_EQ(a.physicalLength(), 6u);
  EXPECT_EQ(a.growLength(), 3);
  EXPECT_EQ(shared.length(), 2u);
  EXPECT_EQ(kaResultOf([&] { (void)a.last(); }), eInvalidIndex);
  shared.clear();
  EXPECT_EQ(shared.physicalLength(), 6u);

  StrArray empty;
  empty.clear();
  EXPECT_EQ(empty.physicalLength(), 0u);
}

TEST_F(KaArrayTest, ResizeFillsNewSlots)
{
  using IdArray = KaArray<unsigned long long, KaClrMemAllocator<unsigned long long>>;
  IdArray ids(4, 8);
  for (int i = 0; i < 4; ++i)
    ids.append(~0ull);
  // Shrinking leaves the old bytes in the slots; growing again must zero them.
  ids.resize(1);
  ids.resize(6);
  // Six elements exceed the four slots, so the second resize also had to enlarge the buffer. An
  // uncleared slot would read as -1, like the one surviving element.
  EXPECT_EQ(valuesOf(ids), (std::vector<int>{-1, 0, 0, 0, 0, 0}));

  KaArray<Tracked> t;
  t.resize(3);
  EXPECT_EQ(valuesOf(t), (std::vector<int>{0, 0, 0}));
  KaArray<Tracked> shared(t);
  t.resize(1);
  EXPECT_EQ(t.length(), 1u);
  EXPECT_EQ(shared.length(), 3u);
  t.resize(3, Tracked(5));
  // The fill value is an element of the array being enlarged, so it must be copied before the
  // buffer can be replaced.
  t.resize(4, static_cast<const KaArray<Tracked>&>(t).at(2));
  EXPECT_EQ(valuesOf(t), (std::vector<int>{0, 5, 5, 5}));
  t.append().value = 8;
  EXPECT_EQ(t.last().value, 8);
}

TEST_F(KaArrayTest, InsertRange)
{
  struct Case
  {
    const char* name;
    unsigned position;
    unsigned first;
    // Offsets into the array itself, with last excluded: inserting 0 to 3 at position 2 gives 0,
    // 1, then 0, 1, 2, then the old tail 2, 3, 4.
    unsigned last;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"front, own tail", 0, 3, 5, {3, 4, 0, 1, 2, 3, 4}},
      {"middle, own head", 2, 0, 3, {0, 1, 0, 1, 2, 2, 3, 4}},
      {"end, whole array", 5, 0, 5, {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
      {"empty range", 1, 2, 2, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Room to spare, so a careless insert would shift over its own source.
    IntArray n = iota<IntArray>(5, 16);
    KaArray<Tracked> t(16, 8);
    for (int i = 0; i < 5; ++i)
      t.append(Tracked(i));
    const IntArray& cn = n;
    const KaArray<Tracked>& ct = t;
    n.insert(cn.begin() + c.position, cn.begin() + c.first, cn.begin() + c.last);
    t.insert(ct.begin() + c.position, ct.begin() + c.first, ct.begin() + c.last);
    EXPECT_EQ(valuesOf(n), c.expected);
    EXPECT_EQ(valuesOf(t), c.expected);
  }

  IntArray source = iota<IntArray>(3);
  IntArray target;
  // An empty array has a null begin(), so null is its valid insert position.
  target.insert(nullptr, static_cast<const IntArray&>(source).begin(), static_cast<const IntArray&>(source).end());
  auto it = target.insert(target.begin() + 1, 9);
  EXPECT_EQ(*it, 9);
  EXPECT_EQ(valuesOf(target), (std::vector<int>{0, 9, 1, 2}));
}

TEST_F(KaArrayTest, AssignReverseAndEquality)
{
  KaArray<Tracked> t;
  for (int i = 0; i < 5; ++i)
    t.append(Tracked(i));
  const KaArray<Tracked>& ct = t;
  // The source range overlaps the destination, so elements must not be destroyed or overwritten
  // before they are read.
  t.assign(ct.begin() + 1, ct.begin() + 4);
  EXPECT_EQ(valuesOf(t), (std::vector<int>{1, 2, 3}));
  t.reverse();
  EXPECT_EQ(valuesOf(t), (std::vector<int>{3, 2, 1}));

  KaArray<Tracked> other;
  other.assign(ct.begin(), ct.end());
  EXPECT_TRUE(other == t);
  other.setAt(1, Tracked(0));
  EXPECT_TRUE(other != t);
  other.removeLast();
  EXPECT_FALSE(other == t);
  // Equality looks at the elements alone; five reserved slots and another step make no difference.
  EXPECT_TRUE(KaArray<Tracked>() == KaArray<Tracked>(5, 1));
}

TEST_F(KaArrayTest, ByteSizeOverflowIsOutOfMemory)
{
  struct Huge
  {
    // One element takes 2^33 bytes, so 0xFFFFFFFF of them need close to 2^65 bytes, more than a
    // 64-bit size can hold.
    char bytes[1ull << 33];
  };
  using HugeArray = KaArray<Huge, KaMemoryAllocator<Huge>>;
  EXPECT_EQ(kaResultOf([] { HugeArray a(0xFFFFFFFFu, 1); }), eOutOfMemory);
  HugeArray a;
  EXPECT_EQ(kaResultOf([&] { a.reserve(0xFFFFFFF0u); }), eOutOfMemory);
  EXPECT_EQ(a.physicalLength(), 0u);
}
