/*
 * Checks the scope that remembers facts about one drawing while it is alive: its paper-space and
 * model-space stubs, its ByLayer linetype and record names kept by stub. Static calls take a
 * drawing and are answered by the scope currently in force, so the tests depend on construction
 * and destruction order. An inner scope hides the outer one until its block ends, and after the
 * last scope is gone nothing is answered. Stubs and drawings are compared as addresses and are
 * never dereferenced here.
 */
#include "KaDbEntityPaperSpaceScope.h"
#include "KaString.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The scope never looks into the drawing or the stubs: any distinct addresses stand for them.
alignas(8) char s_places[4][8];
const KaDbDatabase* drawing(int n)
{
  return reinterpret_cast<const KaDbDatabase*>(s_places[n]);
}
KaDbStub* stub(int n)
{
  return reinterpret_cast<KaDbStub*>(s_places[n]);
}

// Whether the scope answers for the drawing, and with which paper-space and model-space stubs.
bool answers(const KaDbDatabase* pDb, KaDbStub* pPaper = nullptr, KaDbStub* pModel = nullptr)
{
  KaDbObjectId paper;
  KaDbObjectId model;
  const bool known = KaDbEntityPaperSpaceScope::spacesOf(pDb, paper, model);
  // The stubs count only when the scope knows the drawing, so an unknown drawing gives false even
  // with the default null stubs.
  return known && static_cast<KaDbStub*>(paper) == pPaper && static_cast<KaDbStub*>(model) == pModel;
}
} // namespace

TEST(KaDbEntityPaperSpaceScope, AnswersForItsDrawingOnlyAndNestedScopesRestoreTheOuter)
{
  EXPECT_FALSE(answers(drawing(0)));
  {
    KaDbEntityPaperSpaceScope outer(drawing(0), stub(2), stub(3));
    EXPECT_TRUE(answers(drawing(0), stub(2), stub(3)));
    EXPECT_FALSE(answers(drawing(1)));
    EXPECT_FALSE(answers(nullptr));
    {
      KaDbEntityPaperSpaceScope inner(drawing(1), stub(3), stub(2));
      EXPECT_TRUE(answers(drawing(1), stub(3), stub(2)));
      EXPECT_FALSE(answers(drawing(0)));
    }
    EXPECT_TRUE(answers(drawing(0), stub(2), stub(3)));
  }
  EXPECT_FALSE(answers(drawing(0)));
}

TEST(KaDbEntityPaperSpaceScope, KeepsTheByLayerLinetypeOfItsDrawingOnly)
{
  const KaDbObjectId linetype(stub(2));
  KaDbEntityPaperSpaceScope::keepByLayerLinetype(drawing(0), linetype); // no scope: nothing kept
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
  KaDbEntityPaperSpaceScope outer(drawing(0), stub(0), stub(1));
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
  // A null id must not match the linetype still unset in the fresh scope.
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), KaDbObjectId()));
  // Keeping a linetype for another drawing is ignored, so the scope of drawing 0 still knows none
  // afterwards.
  KaDbEntityPaperSpaceScope::keepByLayerLinetype(drawing(1), linetype);
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
  KaDbEntityPaperSpaceScope::keepByLayerLinetype(drawing(0), linetype);
  EXPECT_TRUE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(1), linetype));
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), KaDbObjectId(stub(3))));
  {
    KaDbEntityPaperSpaceScope inner(drawing(0), stub(0), stub(1));
    // A nested scope starts with nothing kept, even for the same drawing. What the outer scope
    // kept is hidden, not lost, and is known again after the block.
    EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
  }
  EXPECT_TRUE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
}

TEST(KaDbEntityPaperSpaceScope, KnowsTheRecordNamesKeptForTheirStubsOnly)
{
  const KaString first(L"walls"), second(L"doors");
  const KaDbObjectId a(stub(2)), b(stub(3));
  KaDbEntityPaperSpaceScope scope(drawing(0), stub(0), stub(1));
  // The scope is found by its drawing, which gives callers the object whose record names they can
  // read and keep.
  EXPECT_EQ(KaDbEntityPaperSpaceScope::of(drawing(0)), &scope);
  EXPECT_EQ(KaDbEntityPaperSpaceScope::of(drawing(1)), nullptr);
  EXPECT_EQ(scope.knownRecordName(a), nullptr);
  scope.keepRecordName(a, &first);
  EXPECT_EQ(scope.knownRecordName(a), &first);
  EXPECT_EQ(scope.knownRecordName(b), nullptr);
  EXPECT_EQ(scope.knownRecordName(KaDbObjectId()), nullptr);
  scope.keepRecordName(b, &second);
  EXPECT_EQ(scope.knownRecordName(b), &second);
  // Two stubs may share a slot: the one kept before is then forgotten, never answered with the other's name.
  const KaString* pFirst = scope.knownRecordName(a);
  EXPECT_TRUE(pFirst == &first || pFirst == nullptr);
}

TEST(KaDbEntityPaperSpaceScope, TheLastFourRecordNamesKeptAreKnownWhateverTheirStubs)
{
  // Stubs a record apart, as a table's records lie: some of them meet in the scope's places.
  alignas(16) static char records[64][48];
  std::vector<KaString> names;
  // The vector is filled completely before addresses of its elements are handed out, because
  // growing it later would move the strings and leave the kept pointers dangling.
  for (int i = 0; i < 64; ++i)
    names.emplace_back(KaString().format(L"layer %d", i));
  const auto id = [](int i) { return KaDbObjectId(reinterpret_cast<KaDbStub*>(records[i])); };
  KaDbEntityPaperSpaceScope scope(drawing(0), stub(0), stub(1));
  for (int i = 0; i < 64; ++i)
  {
    scope.keepRecordName(id(i), &names[i]);
    // Without this rule a repeated name could push out an older one, and the check of the last
    // four below would fail.
    if (i > 0)
      scope.keepRecordName(id(i - 1), &names[i - 1]); // kept again: no second place taken
    // At i = 5 the names 5, 4, 3 and 2 must be known; at i = 1 the second condition limits the
    // check to 1 and 0.
    for (int back = 0; back < 4 && back <= i; ++back)
      EXPECT_EQ(scope.knownRecordName(id(i - back)), &names[i - back]) << i << " " << back;
    // Older names may have been forgotten, but a stub must never be answered with the name of
    // another.
    for (int j = 0; j < 64; ++j)
    {
      const KaString* pName = scope.knownRecordName(id(j));
      EXPECT_TRUE(pName == nullptr || pName == &names[j]) << j;
    }
  }
}
