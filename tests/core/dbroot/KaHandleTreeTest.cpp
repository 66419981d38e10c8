#include "KaHandleTree.h"
#include "KaError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace
{
// Stubs are opaque to the tree but for the handle it reads where a stub keeps it: the factory hands out
// blocks that hold nothing else and counts what it gets back.
class CountingFactory : public KaDbStubFactory
{
public:
  KaDbStub* createStub(KaRxObject*, const KaDbHandle& handle) override
  {
    ++made;
    auto* pBlock = new KaUInt64[4]{};
    pBlock[kKaDbStubHandleOffset / sizeof(KaUInt64)] = handle;
    return reinterpret_cast<KaDbStub*>(pBlock);
  }
  void freeStub(KaDbStub* pStub) override
  {
    ++freed;
    delete[] reinterpret_cast<KaUInt64*>(pStub);
  }
  void addRef() override {}
  void release() override {}
  long numRefs() const override { return 1; }
  int made = 0;
  int freed = 0;
};

KaUInt64 handleOf(const KaDbStub* p)
{
  return kaDbStubHandle(p);
}

std::vector<KaUInt64> walk(const KaHandleTree& tree)
{
  std::vector<KaUInt64> seen;
  for (KaHandleTreeIterator it(tree); !it.done(); it.step())
    seen.push_back(handleOf(it.getCurrentObjectId()));
  return seen;
}
} // namespace

TEST(HandleTree, KeepsEveryHandleOnceInOrderWhateverTheInsertionOrder)
{
  // In order, in reverse, shuffled and in order before far ones: runs are appended, split in front, in the
  // middle and where the insertions go.
  std::vector<KaUInt64> ascending(3000);
  for (std::size_t i = 0; i < ascending.size(); ++i)
    ascending[i] = 1 + 3 * i;
  std::vector<KaUInt64> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  // The last few first, then the rest in order: runs split where the insertions go.
  std::vector<KaUInt64> farFirst(ascending.end() - 3, ascending.end());
  farFirst.insert(farFirst.end(), ascending.begin(), ascending.end() - 3);
  const std::vector<KaUInt64> orders[] = {ascending, {ascending.rbegin(), ascending.rend()}, shuffled, farFirst};
  for (const auto& order : orders)
  {
    CountingFactory factory;
    {
      KaHandleTree tree(&factory);
      EXPECT_EQ(tree.nextAvailableHandle(), KaDbHandle(1));
      for (KaUInt64 h : order)
        tree.newObjectId(nullptr, KaDbHandle(h));
      for (KaUInt64 h : order) // a second request gives the same stub
        EXPECT_EQ(handleOf(tree.newObjectId(nullptr, KaDbHandle(h))), h);
      EXPECT_EQ(factory.made, 3000);
      EXPECT_EQ(tree.approxNumObjects(), 3000u);
      EXPECT_EQ(walk(tree), ascending);
      EXPECT_EQ(tree.nextAvailableHandle(), KaDbHandle(ascending.back() + 1));
      EXPECT_EQ(handleOf(tree.getObjectId(KaDbHandle(4))), 4u);
      EXPECT_EQ(tree.getObjectId(KaDbHandle(5)), nullptr);
      EXPECT_EQ(tree.getObjectId(KaDbHandle(ascending.back() + 3)), nullptr);
      EXPECT_EQ(tree.newObjectId(nullptr, KaDbHandle()), nullptr);
    }
    EXPECT_EQ(factory.freed, 3000);
  }
}

TEST(HandleTree, AWalkMeetsWhatIsInsertedAheadOfItAndStaysEnded)
{
  CountingFactory factory;
  KaHandleTree tree(&factory);
  KaHandleTreeIterator empty(tree);
  for (KaUInt64 h = 10; h <= 5000; h += 10)
    tree.newObjectId(nullptr, KaDbHandle(h));
  EXPECT_TRUE(empty.done()) << "a walk of an empty tree has ended";

  std::vector<KaUInt64> seen;
  std::set<KaUInt64> inserted;
  for (KaHandleTreeIterator it(tree); !it.done(); it.step())
  {
    const KaUInt64 h = handleOf(it.getCurrentObjectId());
    seen.push_back(h);
    if (h % 1000 == 0 && h < 5000)
    {
      // One behind (not met) and one ahead (met), each splitting or growing a run under the walk.
      tree.newObjectId(nullptr, KaDbHandle(h - 5));
      tree.newObjectId(nullptr, KaDbHandle(h + 5));
      inserted.insert(h + 5);
    }
  }
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.size(), 500u + inserted.size());
  for (KaUInt64 h : inserted)
    EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), h)) << h;

  KaHandleTreeIterator ended(tree);
  while (!ended.done())
    ended.step();
  tree.newObjectId(nullptr, KaDbHandle(99999));
  EXPECT_TRUE(ended.done());
  EXPECT_EQ(ended.getCurrentObjectId(), nullptr);
}

TEST(HandleTree, AWalkKeepsItsPlaceWhenTheRunUnderItMovesOrSplits)
{
  // Full runs (512 handles each): an insertion into one reallocates and splits it under the walk, before
  // the current entry, after it, or in the run ahead.
  struct Case
  {
    KaUInt64 at;     // the handle the walk stands on
    KaUInt64 insert; // the handle inserted there
  };
  const Case cases[] = {{100, 95}, {100, 105}, {100, 3005}, {5110, 5105}, {5120, 5115}, {2560, 10}};
  for (const Case& c : cases)
  {
    CountingFactory factory;
    KaHandleTree tree(&factory);
    for (KaUInt64 h = 10; h <= 10240; h += 10)
      tree.newObjectId(nullptr, KaDbHandle(h));
    std::vector<KaUInt64> seen;
    for (KaHandleTreeIterator it(tree); !it.done(); it.step())
    {
      seen.push_back(handleOf(it.getCurrentObjectId()));
      if (seen.back() == c.at)
      {
        tree.newObjectId(nullptr, KaDbHandle(c.insert));
        EXPECT_EQ(handleOf(it.getCurrentObjectId()), c.at) << c.at << " " << c.insert;
      }
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << c.at << " " << c.insert;
    EXPECT_EQ(seen.size(), 1024u + (c.insert > c.at)) << c.at << " " << c.insert;
  }
}

TEST(HandleTree, FindsEveryHandleOfDenseRunsWithHoles)
{
  // Dense runs are searched by the handle's distance from their first; holes move the places.
  CountingFactory factory;
  KaHandleTree tree(&factory);
  auto held = [](KaUInt64 h) { return h % 7 != 0 && (h < 900 || h > 1000); };
  for (KaUInt64 h = 1; h <= 2000; ++h)
    if (held(h))
      tree.newObjectId(nullptr, KaDbHandle(h));
  tree.newObjectId(nullptr, KaDbHandle(950)); // inserted into a full run: it splits
  for (KaUInt64 h = 1; h <= 2100; ++h)
  {
    const bool expected = h <= 2000 && (held(h) || h == 950);
    KaDbStub* pStub = tree.getObjectId(KaDbHandle(h));
    EXPECT_EQ(pStub != nullptr, expected) << h;
    if (pStub)
      EXPECT_EQ(handleOf(pStub), h);
  }
}

TEST(HandleTree, StubsMadeAtOnceJoinTheHeldOnesInOrderAndAFailureLeavesTheTreeAsItWas)
{
  // Held: a few far handles and some among the new ones; the new handles rise with a hole, past several runs.
  struct Source
  {
    std::vector<KaUInt64> handles;
    std::size_t at = 0;
    static bool next(void* p, KaUInt64& h)
    {
      auto& s = *static_cast<Source*>(p);
      if (s.at == s.handles.size())
        return false;
      h = s.handles[s.at++];
      return true;
    }
    // Each handle's stub, in order, with whether it was made.
    std::vector<std::pair<KaUInt64, bool>> met;
    static void meet(void* p, KaDbStub* pStub, bool made)
    {
      static_cast<Source*>(p)->met.emplace_back(handleOf(pStub), made);
    }
  };
  const std::vector<KaUInt64> held = {5, 40, 2000, 90000, 90001};
  std::vector<KaUInt64> rising;
  for (KaUInt64 h = 1; h <= 1800; ++h)
    if (h < 700 || h > 720)
      rising.push_back(h);
  for (const bool fails : {false, true})
  {
    CountingFactory factory;
    {
      KaHandleTree tree(&factory);
      std::vector<KaDbStub*> heldStubs;
      for (KaUInt64 h : held)
        heldStubs.push_back(tree.newObjectId(nullptr, KaDbHandle(h)));
      KaHandleTreeIterator walkBefore(tree);
      Source source{rising};
      if (fails)
        source.handles.push_back(1000); // not above the one before
      if (fails)
        EXPECT_THROW(tree.newObjectIds(nullptr, &Source::next, &source, &Source::meet), KaError);
      else
        tree.newObjectIds(nullptr, &Source::next, &source, &Source::meet);
      // Every handle given is met once, in order, up to a failure; the held ones as held.
      ASSERT_EQ(source.met.size(), rising.size()) << fails;
      for (std::size_t i = 0; i < rising.size(); ++i)
        EXPECT_EQ(source.met[i], std::make_pair(rising[i], !std::count(held.begin(), held.end(), rising[i])))
            << rising[i];
      std::vector<KaUInt64> expected = fails ? held : rising;
      if (!fails)
        for (KaUInt64 h : held)
          if (!std::binary_search(rising.begin(), rising.end(), h))
            expected.insert(std::upper_bound(expected.begin(), expected.end(), h), h);
      EXPECT_EQ(walk(tree), expected) << fails;
      EXPECT_EQ(tree.approxNumObjects(), expected.size()) << fails;
      EXPECT_EQ(factory.made - factory.freed, static_cast<int>(expected.size())) << fails;
      for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(tree.getObjectId(KaDbHandle(held[i])), heldStubs[i]) << held[i];
      EXPECT_EQ(tree.getObjectId(KaDbHandle(710)), nullptr);
      EXPECT_EQ(tree.getObjectId(KaDbHandle(1800)) != nullptr, !fails);
      EXPECT_EQ(tree.nextAvailableHandle(), KaDbHandle(90002));
      // A walk begun before keeps its place; one more insertion goes where it belongs.
      EXPECT_EQ(handleOf(walkBefore.getCurrentObjectId()), 5u);
      tree.newObjectId(nullptr, KaDbHandle(710));
      EXPECT_EQ(handleOf(tree.getObjectId(KaDbHandle(710))), 710u);
    }
    EXPECT_EQ(factory.made, factory.freed);
  }
}
