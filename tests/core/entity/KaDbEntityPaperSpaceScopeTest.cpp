#include "KaDbEntityPaperSpaceScope.h"
#include "KaString.h"

#include <gtest/gtest.h>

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
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), KaDbObjectId()));
  KaDbEntityPaperSpaceScope::keepByLayerLinetype(drawing(1), linetype);
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
  KaDbEntityPaperSpaceScope::keepByLayerLinetype(drawing(0), linetype);
  EXPECT_TRUE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(1), linetype));
  EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), KaDbObjectId(stub(3))));
  {
    KaDbEntityPaperSpaceScope inner(drawing(0), stub(0), stub(1));
    EXPECT_FALSE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
  }
  EXPECT_TRUE(KaDbEntityPaperSpaceScope::isKnownByLayerLinetype(drawing(0), linetype));
}

TEST(KaDbEntityPaperSpaceScope, KnowsTheRecordNamesKeptForTheirStubsOnly)
{
  const KaString first(L"walls"), second(L"doors");
  const KaDbObjectId a(stub(2)), b(stub(3));
  KaDbEntityPaperSpaceScope scope(drawing(0), stub(0), stub(1));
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
