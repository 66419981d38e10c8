/*
 * Tests KaResBuf, a reference-counted node that pairs a numeric code with one value and links to a
 * next node. The fixture starts the runtime and registers the class around each test, because
 * nodes cannot be created without the registration. Tests build single nodes with newRb or whole
 * lists with chain, then read them back through the typed accessors or codesOf, and kaResultOf
 * turns a thrown error into a code that can be compared. Together they fix which code accepts
 * which accessor, when values survive a change of code, how nodes and chains compare, and who owns
 * the successor.
 */
#include "KaCmColor.h"
#include "KaError_InvalidResBuf.h"
#include "KaResBuf.h"
#include "KaResultOf.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaSelectionSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
class ResBuf : public ::testing::Test
{
protected:
  // The runtime has to be up before the class is registered; TearDown undoes both in the opposite
  // order.
  void SetUp() override
  {
    karxInitialize(&m_services);
    KaResBuf::rxInit();
  }
  void TearDown() override
  {
    KaResBuf::rxUninit();
    karxUninitialize();
  }
  // A member rather than a local of SetUp, since the runtime is given its address and runs until
  // TearDown.
  KaRxSystemServices m_services;
};

// Adds nothing to its base; it gives KaRxObjectImpl a class to instantiate for the pick set test.
class TestSelectionSet : public KaSelectionSet
{
};

// Collects the codes from p to the end of its chain, so list shape can be checked with one
// comparison. A null p gives an empty vector. The walk uses raw pointers, so the caller must keep
// the head referenced; each later node is held by its predecessor.
std::vector<int> codesOf(const KaResBuf* p)
{
  std::vector<int> codes;
  for (; p; p = p->next().get())
    codes.push_back(p->restype());
  return codes;
}

// Links fresh nodes in the order of the codes. With {1, 70} the first pass finds pLast null and
// makes node 1 the head, and the second hangs node 70 behind it. An empty list returns null.
KaResBufPtr chain(std::initializer_list<int> codes)
{
  KaResBufPtr pHead, pLast;
  for (int code : codes)
  {
    KaResBufPtr p = KaResBuf::newRb(code);
    if (pLast.isNull())
      pHead = p;
    else
      pLast->setNext(p);
    pLast = p;
  }
  return pHead;
}

// One code of each value type 0 to 18, indexed by the type.
const int kCodeOfType[] = {80, 6, 1, 290, 280, 70, 90, 40, 50, 10, 310, 1003, 1005, 320, 330, 340, 350, 360, 160};
} // namespace

TEST_F(ResBuf, CreatedThroughTheRegisteredClass)
{
  // Creation through the class descriptor must give the same default code, 5000, as newRb without
  // arguments.
  KaRxObjectPtr p = KaResBuf::desc()->create();
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(KaResBuf::cast(p.get())->restype(), 5000);
  EXPECT_EQ(KaResBuf::newRb()->restype(), 5000);
  EXPECT_EQ(p->numRefs(), 1);
  // The runtime is still up here, so the failure comes from the missing class registration alone.
  KaResBuf::rxUninit();
  EXPECT_EQ(kaResultOf([] { KaResBuf::newRb(1); }), eNotInitializedYet);
  // Registered again so that the rxUninit in TearDown has a registration to undo.
  KaResBuf::rxInit();
}

// Which value types each accessor takes, and what it fails with for the others.
TEST_F(ResBuf, AccessorsAcceptTheirValueTypes)
{
  using Call = std::function<void(KaResBuf&)>;
  // Outlives the table below, whose setBinaryChunk lambda captures it by reference.
  const KaBinaryData bytes;
  const struct
  {
    const char* name;
    Call call;
    // Value types, not codes: indexes into kCodeOfType. An empty set means that none of the types
    // 0 to 18 is accepted.
    std::set<int> accepted;
    // Kept per accessor because the error is not uniform: the point, vector and chunk getters fail
    // with eInvalidGroupCode, while their setters fail with eInvalidResBuf.
    KaResult otherwise;
  } accessors[] = {
      {"getString", [](KaResBuf& rb) { rb.getString(); }, {1, 2, 11, 12}, eInvalidResBuf},
      {"setString", [](KaResBuf& rb) { rb.setString(L"x"); }, {1, 2, 11, 12}, eInvalidResBuf},
      {"getBool", [](KaResBuf& rb) { rb.getBool(); }, {3, 5, 6}, eInvalidResBuf},
      {"setBool", [](KaResBuf& rb) { rb.setBool(true); }, {3}, eInvalidResBuf},
      {"getInt8", [](KaResBuf& rb) { rb.getInt8(); }, {4, 5, 6}, eInvalidResBuf},
      {"setInt8", [](KaResBuf& rb) { rb.setInt8(1); }, {4}, eInvalidResBuf},
      {"getInt16", [](KaResBuf& rb) { rb.getInt16(); }, {3, 4, 5, 6}, eInvalidResBuf},
      {"setInt16", [](KaResBuf& rb) { rb.setInt16(1); }, {5}, eInvalidResBuf},
      {"getInt32", [](KaResBuf& rb) { rb.getInt32(); }, {4, 5, 6}, eInvalidResBuf},
      {"setInt32", [](KaResBuf& rb) { rb.setInt32(1); }, {6}, eInvalidResBuf},
      {"getInt64", [](KaResBuf& rb) { rb.getInt64(); }, {4, 5, 6, 18}, eInvalidResBuf},
      {"setInt64", [](KaResBuf& rb) { rb.setInt64(1); }, {18}, eInvalidResBuf},
      {"getDouble", [](KaResBuf& rb) { rb.getDouble(); }, {7, 8}, eInvalidResBuf},
      {"setDouble", [](KaResBuf& rb) { rb.setDouble(1); }, {7, 8}, eInvalidResBuf},
      {"getPoint3d", [](KaResBuf& rb) { rb.getPoint3d(); }, {9}, eInvalidGroupCode},
      {"getPoint2d", [](KaResBuf& rb) { rb.getPoint2d(); }, {9}, eInvalidGroupCode},
      {"getVector3d", [](KaResBuf& rb) { rb.getVector3d(); }, {9}, eInvalidGroupCode},
      {"getVector2d", [](KaResBuf& rb) { rb.getVector2d(); }, {9}, eInvalidGroupCode},
      {"setPoint3d", [](KaResBuf& rb) { rb.setPoint3d(KaGePoint3d()); }, {9}, eInvalidResBuf},
      {"setPoint2d", [](KaResBuf& rb) { rb.setPoint2d(KaGePoint2d()); }, {9}, eInvalidResBuf},
      {"setVector3d", [](KaResBuf& rb) { rb.setVector3d(KaGeVector3d()); }, {9}, eInvalidResBuf},
      {"setVector2d", [](KaResBuf& rb) { rb.setVector2d(KaGeVector2d()); }, {9}, eInvalidResBuf},
      {"getBinaryChunk", [](KaResBuf& rb) { rb.getBinaryChunk(); }, {10}, eInvalidGroupCode},
      {"setBinaryChunk", [&](KaResBuf& rb) { rb.setBinaryChunk(bytes); }, {10}, eInvalidResBuf},
      {"getHandle", [](KaResBuf& rb) { rb.getHandle(); }, {2, 11, 12, 13, 14, 15, 16, 17}, eInvalidResBuf},
      {"setHandle", [](KaResBuf& rb) { rb.setHandle(KaDbHandle(1)); }, {11, 12, 13, 14, 15, 16, 17}, eInvalidResBuf},
      {"setObjectId", [](KaResBuf& rb) { rb.setObjectId(KaDbObjectId()); }, {11, 12, 13, 14, 15, 16, 17}, eInvalidResBuf},
      {"getEntName", [](KaResBuf& rb) { rb.getEntName(); }, {}, eInvalidResBuf},
      {"getColor", [](KaResBuf& rb) { rb.getColor(); }, {}, eInvalidResBuf},
      {"getPickSet", [](KaResBuf& rb) { rb.getPickSet(); }, {}, eInvalidResBuf},
      {"getResBuf", [](KaResBuf& rb) { rb.getResBuf(); }, {}, eInvalidResBuf},
  };
  for (const auto& a : accessors)
  {
    for (int type = 0; type <= 18; ++type)
    {
      // A fresh node for each call, so that a setter cannot affect the next accessor tried.
      KaResBufPtr pRb = KaResBuf::newRb(kCodeOfType[type]);
      // For example getBool on type 4 uses code 280; 4 is not in {3, 5, 6}, so eInvalidResBuf is
      // expected, although getInt8 accepts the same node.
      const KaResult expected = a.accepted.count(type) ? eOk : a.otherwise;
      EXPECT_EQ(kaResultOf([&] { a.call(*pRb); }), expected) << a.name << " on type " << type;
    }
  }
  // Wrong-type access is the result-buffer error class.
  KaResBufPtr pRb = KaResBuf::newRb(40);
  // kaResultOf compares only the code, so the exception class is checked separately here.
  EXPECT_THROW(pRb->getString(), KaError_InvalidResBuf);
}

TEST_F(ResBuf, NarrowAndWideIntegersConvertOnRead)
{
  EXPECT_EQ(KaResBuf::newRb(70, KaInt16(-2))->getInt32(), -2);
  EXPECT_EQ(KaResBuf::newRb(70, KaInt16(-2))->getInt64(), -2);
  // Reading into a narrower type keeps the low bits: 0x1234 becomes 0x34, without a range error.
  EXPECT_EQ(KaResBuf::newRb(70, KaInt16(0x1234))->getInt8(), 0x34);
  EXPECT_EQ(KaResBuf::newRb(280, KaInt8(-3))->getInt16(), -3);
  EXPECT_EQ(KaResBuf::newRb(280, KaInt8(-3))->getInt32(), -3);
  EXPECT_EQ(KaResBuf::newRb(90, KaInt32(0x12345678))->getInt16(), 0x5678);
  EXPECT_EQ(KaResBuf::newRb(90, KaInt32(-7))->getInt64(), -7);
  // The low 16 bits of 0x10000 are zero, so this holds only if getBool looks at the whole 32-bit
  // value.
  EXPECT_TRUE(KaResBuf::newRb(90, KaInt32(0x10000))->getBool());
  EXPECT_EQ(KaResBuf::newRb(290, true)->getInt16(), 1);
  EXPECT_EQ(KaResBuf::newRb(160, KaInt64(1) << 40)->getInt64(), KaInt64(1) << 40);
  // 65535 has the same 16 bits as -1, and the signed getter reads them that way.
  EXPECT_EQ(KaResBuf::newRb(70, KaUInt16(65535))->getInt16(), -1);
}

TEST_F(ResBuf, FreshNodeOfAnIntegerCode)
{
  KaResBufPtr pRb = KaResBuf::newRb(70);
  EXPECT_EQ(pRb->getInt32(), 0);
  EXPECT_FALSE(pRb->getBool());
  EXPECT_EQ(kaResultOf([&] { pRb->getDouble(); }), eInvalidResBuf);
  // A double is refused for an integer code at creation; it is not rounded or truncated to fit.
  EXPECT_EQ(kaResultOf([] { KaResBuf::newRb(70, 1.5); }), eInvalidResBuf);
}

TEST_F(ResBuf, TwoDimensionalSettersKeepZ)
{
  KaResBufPtr pRb = KaResBuf::newRb(10, KaGePoint3d(5, 6, 7));
  // Only x and y are written, so the 7 given at creation remains as z.
  pRb->setPoint2d(KaGePoint2d(1, 2));
  EXPECT_EQ(pRb->getPoint3d(), KaGePoint3d(1, 2, 7));
  // Points and vectors share one slot: the vector written here is read back below as a point too.
  pRb->setVector2d(KaGeVector2d(3, 4));
  EXPECT_EQ(pRb->getVector3d(), KaGeVector3d(3, 4, 7));
  EXPECT_EQ(pRb->getPoint2d(), KaGePoint2d(3, 4));
}

TEST_F(ResBuf, CodeChangesKeepTheSlotWhileTheStorageStaysTheSame)
{
  KaResBufPtr pRb = KaResBuf::newRb(300, L"a");
  // Codes 300 and 1 both hold text, so the string stays in place.
  pRb->setRestype(1);
  EXPECT_EQ(pRb->getString(), KaString(L"a"));
  // From text to a double the storage changes, so the slot restarts at the default of the new
  // kind. Each following change of code checks the default of another kind.
  pRb->setRestype(40);
  EXPECT_EQ(pRb->getDouble(), 0.0);
  pRb->setRestype(10);
  EXPECT_EQ(pRb->getPoint3d(), KaGePoint3d());
  pRb->setRestype(-1);
  EXPECT_TRUE(pRb->getEntName().isNull());
  pRb->setRestype(5011);
  EXPECT_TRUE(pRb->getColor().isByLayer());
  pRb->setRestype(5023);
  EXPECT_TRUE(pRb->getResBuf().isNull());
}

TEST_F(ResBuf, HandlesAsTextAndAsNumbers)
{
  KaResBufPtr pRb = KaResBuf::newRb(1005);
  pRb->setHandle(KaDbHandle(0x2AF));
  // The handle comes back as upper-case hexadecimal without a prefix or leading zeros.
  EXPECT_EQ(pRb->getString(), KaString(L"2AF"));
  EXPECT_EQ(pRb->getHandle(), KaDbHandle(0x2AF));

  KaResBufPtr pText = KaResBuf::newRb(1, L"1F");
  // Reading is wider than writing here: a plain text node parses its string as a hexadecimal
  // handle, but refuses to have one set.
  EXPECT_EQ(kaResultOf([&] { pText->setHandle(KaDbHandle(1)); }), eInvalidResBuf);
  EXPECT_EQ(pText->getHandle(), KaDbHandle(0x1F));

  KaResBufPtr pRef = KaResBuf::newRb(330);
  // Forty one-bits, so a handle squeezed through 32 bits on the way would be noticed.
  pRef->setHandle(KaDbHandle(0xFFFFFFFFFFull));
  EXPECT_EQ(pRef->getHandle(), KaDbHandle(0xFFFFFFFFFFull));
}

TEST_F(ResBuf, ObjectIdsWithoutDatabase)
{
  KaResBufPtr pName = KaResBuf::newRb(-1);
  EXPECT_TRUE(pName->getObjectId(nullptr).isNull());
  // A handle needs a database to become an id, except the null handle.
  KaResBufPtr pRef = KaResBuf::newRb(330);
  EXPECT_TRUE(pRef->getObjectId(nullptr).isNull());
  pRef->setHandle(KaDbHandle(0x10));
  EXPECT_EQ(kaResultOf([&] { pRef->getObjectId(nullptr); }), eNoDatabase);
  KaResBufPtr pReal = KaResBuf::newRb(40);
  // A code that holds no reference fails for its type, not for the missing database.
  EXPECT_EQ(kaResultOf([&] { pReal->getObjectId(nullptr); }), eInvalidResBuf);
}

TEST_F(ResBuf, NodeEquality)
{
  // Generic, so that the type of the value picks the newRb overload for each row.
  const auto rb = [](int code, auto value) { return KaResBuf::newRb(code, value); };
  KaBinaryData abc;
  abc.append(1);
  abc.append(2);
  KaBinaryData abd = abc;
  // Changes the copy to {1, 3}; abc must keep {1, 2}, or the unequal chunk row below would fail.
  abd.setAt(1, 3);
  KaResBufPtr pChunk1 = KaResBuf::newRb(310), pChunk2 = KaResBuf::newRb(310), pChunk3 = KaResBuf::newRb(310);
  pChunk1->setBinaryChunk(abc);
  pChunk2->setBinaryChunk(KaBinaryData(abc));
  pChunk3->setBinaryChunk(abd);
  const struct
  {
    KaResBufPtr a, b;
    // The rows put the tolerance for doubles between 5e-11 and 2e-10. Text compares with case, and
    // equal values under different codes, 40 and 41, are unequal.
    bool equal;
  } cases[] = {
      {rb(40, 1.0), rb(40, 1.0 + 5e-11), true},
      {rb(40, 1.0), rb(40, 1.0 + 2e-10), false},
      {rb(40, 1.0), rb(41, 1.0), false},
      {rb(1, L"Ab"), rb(1, L"Ab"), true},
      {rb(1, L"Ab"), rb(1, L"ab"), false},
      {rb(70, KaInt16(3)), rb(70, KaInt16(3)), true},
      {rb(70, KaInt16(3)), rb(70, KaInt16(4)), false},
      {rb(10, KaGePoint3d(1, 2, 3)), rb(10, KaGePoint3d(1, 2, 3 + 1e-12)), true},
      {rb(10, KaGePoint3d(1, 2, 3)), rb(10, KaGePoint3d(1, 2, 4)), false},
      {pChunk1, pChunk2, true},
      {pChunk1, pChunk3, false},
      {KaResBuf::newRb(-3), KaResBuf::newRb(-3), true},
      {KaResBuf::newRb(5000), KaResBuf::newRb(5000), true},
      {KaResBuf::newRb(5011), KaResBuf::newRb(5011), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(*c.a == *c.b, c.equal) << c.a->restype();
  KaResBufPtr pNone = KaResBuf::newRb(80), pNone2 = KaResBuf::newRb(80);
  // A node equals itself even without a value, so identity is settled before the code is examined;
  // two separate nodes of code 80 throw instead.
  EXPECT_TRUE(*pNone == *pNone);
  EXPECT_EQ(kaResultOf([&] { (void)(*pNone == *pNone2); }), eInvalidGroupCode);
}

TEST_F(ResBuf, NestedChainsCompareByIdentity)
{
  KaResBufPtr pChainA = chain({1, 70}), pChainB = chain({1, 70});
  KaResBufPtr p1 = KaResBuf::newRb(5023), p2 = KaResBuf::newRb(5023);
  p1->setResBuf(pChainA);
  p2->setResBuf(pChainB);
  // Both nested chains have the codes 1 and 70, yet the nodes differ, because only the pointer to
  // the nested chain counts.
  EXPECT_FALSE(*p1 == *p2);
  p2->setResBuf(pChainA);
  EXPECT_TRUE(*p1 == *p2);
  EXPECT_EQ(p1->getResBuf().get(), pChainA.get());
}

TEST_F(ResBuf, ChainComparison)
{
  KaResBufPtr pA = chain({1, 70, 40}), pB = chain({1, 70, 40}), pLonger = chain({1, 70, 40, 10});
  EXPECT_TRUE(kadbCompareRbChains(pA, pB));
  // A chain that is a prefix of the other is unequal, whichever side is the longer.
  EXPECT_FALSE(kadbCompareRbChains(pA, pLonger));
  EXPECT_FALSE(kadbCompareRbChains(pLonger, pA));
  EXPECT_TRUE(kadbCompareRbChains(nullptr, nullptr));
  EXPECT_FALSE(kadbCompareRbChains(pA, nullptr));
  // A shared tail counts as equal, even of value-less codes that cannot be compared.
  KaResBufPtr pTail = chain({80});
  KaResBufPtr pC = KaResBuf::newRb(1), pD = KaResBuf::newRb(1);
  pC->setNext(pTail);
  pD->setNext(pTail);
  EXPECT_TRUE(kadbCompareRbChains(pC, pD));
}

TEST_F(ResBuf, InsertSplicesAWholeChain)
{
  KaResBufPtr pTarget = chain({1, 2});
  KaResBufPtr pInserted = chain({11, 12, 13});
  // The old successor moves behind the last inserted node, so 1, 2 with 11, 12, 13 becomes 1, 11,
  // 12, 13, 2. The return value is the first inserted node.
  KaResBufPtr pFirst = pTarget->insert(pInserted);
  EXPECT_EQ(pFirst.get(), pInserted.get());
  EXPECT_EQ(codesOf(pTarget), (std::vector<int>{1, 11, 12, 13, 2}));
  EXPECT_EQ(pTarget->last()->restype(), 2);
  // Unlike setNext, which takes null to cut the chain, insert refuses it.
  EXPECT_EQ(kaResultOf([&] { pTarget->insert(nullptr); }), eNullObjectPointer);
}

TEST_F(ResBuf, SetNextReplacesTheSuccessor)
{
  KaResBufPtr pHead = chain({1, 2});
  KaResBufPtr pOld = pHead->next();
  // One reference is pOld, the other is the link from pHead.
  EXPECT_EQ(pOld->numRefs(), 2);
  pHead->setNext(nullptr);
  EXPECT_EQ(pOld->numRefs(), 1);
  EXPECT_TRUE(pHead->next().isNull());
}

TEST_F(ResBuf, AMillionNodesFreeWithoutDeepRecursion)
{
  KaResBufPtr pHead = KaResBuf::newRb(1, L"head");
  // A raw pointer is enough while building, because setNext gives the previous node a reference
  // before p leaves scope.
  KaResBuf* pLast = pHead;
  for (int i = 0; i < 1000000; ++i)
  {
    KaResBufPtr p = KaResBuf::newRb(70, KaInt16(i));
    pLast->setNext(p);
    pLast = p;
  }
  // A tail still held elsewhere survives the release of the head.
  KaResBufPtr pTail(pLast);
  // Each node owns its successor, so releasing them through nested destructors would go a million
  // calls deep and could exhaust the stack.
  pHead = nullptr;
  EXPECT_EQ(pTail->numRefs(), 1);
  // The cast wraps modulo 65536: 999999 - 15 * 65536 = 16959, the value stored by the last pass of
  // the loop.
  EXPECT_EQ(pTail->getInt16(), KaInt16(999999));
}

TEST_F(ResBuf, CopyFrom)
{
  KaResBufPtr pTarget = KaResBuf::newRb(1, L"old");
  pTarget->setNext(KaResBuf::newRb(2));
  KaResBufPtr pSource = KaResBuf::newRb(10, KaGePoint3d(1, 2, 3));
  pTarget->copyFrom(pSource);
  EXPECT_EQ(pTarget->restype(), 10);
  EXPECT_EQ(pTarget->getPoint3d(), KaGePoint3d(1, 2, 3));
  EXPECT_EQ(pTarget->next()->restype(), 2); // the successor is kept

  KaCmColor red;
  // Index 1 differs from the by-layer colour of a fresh 5011 node, so the comparison below proves
  // that the value was copied.
  red.setColorIndex(1);
  KaResBufPtr pColor = KaResBuf::newRb(5011);
  pColor->setColor(red);
  pTarget->copyFrom(pColor);
  EXPECT_EQ(pTarget->getColor(), red);

  KaResBufPtr pPick = KaResBuf::newRb(5007);
  KaSmartPtr<KaSelectionSet> pSet = KaRxObjectImpl<TestSelectionSet, KaSelectionSet>::createObject();
  pPick->setPickSet(pSet);
  pTarget->copyFrom(pPick);
  EXPECT_EQ(pTarget->getPickSet().get(), pSet.get());
  EXPECT_EQ(pSet->numRefs(), 3); // ours and the two buffers'
  KaResBufPtr pMarker = KaResBuf::newRb(-3);
  // The copy throws, but the target has already taken the code of the source: a failed copyFrom
  // does not restore the node.
  EXPECT_EQ(kaResultOf([&] { pTarget->copyFrom(pMarker); }), eInvalidGroupCode);
  EXPECT_EQ(pTarget->restype(), -3);
  EXPECT_EQ(kaResultOf([&] { pTarget->copyFrom(KaResBuf::newRb(80)); }), eInvalidGroupCode);
  // A null source changes nothing; 80 is left from the failed copy just before.
  pTarget->copyFrom(nullptr);
  EXPECT_EQ(pTarget->restype(), 80);
}
