/*
 * Stores hyperlinks on entities through the protocol extension that queryX returns, reads them
 * back, and feeds hand-built extended data straight to the collection. A KaDbHyperlinkCollection
 * carries the links both ways: filled by the caller for a write, and returned as a new object that
 * the caller owns after a read. The same extension answers for a single entity or for a path of
 * ids.
 */
#include "KaDbEntityHyperlinkPEImpl.h"
#include "KaDbHyperlinkCollection.h"
#include "KaEntityFixture.h"

#include <memory>

namespace
{
// Builds the chain by hand behind its 1001 application name, so that it can hold orders a proper
// write would not give. Code 1070 becomes the integer 1 and ignores its text, which is why a null
// text may go with it. The raw pLast stays usable after p goes out of scope only because the link
// before it holds the node.
KaResBufPtr chainOf(std::initializer_list<std::pair<int, const wchar_t*>> items)
{
  KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(L"PE_URL"));
  KaResBuf* pLast = pHead.get();
  for (const auto& [code, text] : items)
  {
    KaResBufPtr p = code == 1070 ? KaResBuf::newRb(code, KaInt16(1)) : KaResBuf::newRb(code, KaString(text));
    pLast->setNext(p.get());
    pLast = p.get();
  }
  return pHead;
}
} // namespace

TEST_F(KaEntityTest, HyperlinksTravelInExtendedData)
{
  KaDbEntityPtr p = residentEntity();
  KaSmartPtr<KaDbEntityHyperlinkPEImpl> pPE(p->queryX(KaDbEntityHyperlinkPE::desc()), kKaRxObjAttach);
  ASSERT_FALSE(pPE.isNull());
  KaDbHyperlinkCollection links;
  links.addTail(L"http://a", L"A site", L"#top");
  links.addTail(L"file.dwg", KaString());
  pPE->setHyperlinkCollection(p.get(), &links);
  std::unique_ptr<KaDbHyperlinkCollection> pBack(pPE->getHyperlinkCollection(p.get(), false, true));
  ASSERT_EQ(pBack->count(), 2);
  EXPECT_EQ(pBack->item(0)->subLocation(), KaString(L"#top"));
  EXPECT_EQ(pBack->item(1)->name(), KaString(L"file.dwg"));
  EXPECT_EQ(pPE->getHyperlinkCount(p.get()), 2);
  // A null collection takes the stored links away.
  pPE->setHyperlinkCollection(p.get(), nullptr);
  EXPECT_FALSE(pPE->hasHyperlink(p.get()));
}

// A malformed item is skipped, never thrown out of the read.
TEST_F(KaEntityTest, MalformedHyperlinkItemsAreSkipped)
{
  struct Case
  {
    const char* name;
    KaResBufPtr chain;
    int count;
  };
  // Only the number of links is checked, not which name survives: the second chain has the names a
  // and b outside its braces, yet one link may come out.
  const Case cases[] = {
      {"an integer where a name belongs", chainOf({{1070, nullptr}, {1000, L"b"}}), 1},
      {"flags that are no integer", chainOf({{1000, L"a"}, {1002, L"{"}, {1000, L"d"}, {1002, L"{"}, {1000, L"x"}, {1002, L"}"}, {1002, L"}"}, {1000, L"b"}}), 1},
      {"a group without its end", chainOf({{1000, L"a"}, {1002, L"{"}, {1000, L"d"}}), 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaDbHyperlinkCollection links;
    EXPECT_NO_THROW(links.appendFromXData(c.chain.get(), false));
    EXPECT_EQ(links.count(), c.count);
  }
}

TEST_F(KaEntityTest, HyperlinkAddAtPastTheEndAddsNothing)
{
  KaDbHyperlinkCollection links;
  links.addTail(L"a", KaString());
  links.addTail(L"b", KaString());
  // Valid positions run from 0 to the count. With two links, 5 is dropped, 2 appends c and 0
  // pushes the rest back, giving first, a, b, c.
  links.addAt(5, L"lost", KaString());
  EXPECT_EQ(links.count(), 2);
  links.addAt(2, L"c", KaString());
  links.addAt(0, L"first", KaString());
  ASSERT_EQ(links.count(), 4);
  EXPECT_EQ(links.item(0)->name(), KaString(L"first"));
  EXPECT_EQ(links.item(3)->name(), KaString(L"c"));
}

// Along an id path: the count sums every object's links, the collection stops at the first object that has
// one when asked for one only, and an id that cannot be opened fails.
TEST_F(KaEntityTest, HyperlinksAlongAnIdPath)
{
  KaDbEntityPtr pInner = residentEntity();
  KaDbEntityPtr pOuter = residentEntity();
  KaDbEntityPtr pBare = residentEntity();
  KaSmartPtr<KaDbEntityHyperlinkPEImpl> pPE(pInner->queryX(KaDbEntityHyperlinkPE::desc()), kKaRxObjAttach);
  ASSERT_FALSE(pPE.isNull());
  KaDbHyperlinkCollection two;
  two.addTail(L"in1", KaString());
  two.addTail(L"in2", KaString());
  pPE->setHyperlinkCollection(pInner.get(), &two);
  KaDbHyperlinkCollection one;
  one.addTail(L"out", L"Outer");
  pPE->setHyperlinkCollection(pOuter.get(), &one);
  KaDbObjectIdArray path;
  // The object without links goes first, so a search for one link has to pass over it.
  path.append(pBare->objectId());
  path.append(pInner->objectId());
  path.append(pOuter->objectId());
  // The path calls open the objects themselves from their ids, so the entities are let go first.
  pInner.release();
  pOuter.release();
  pBare.release();

  // 0 + 2 + 1 along the path.
  EXPECT_EQ(pPE->getHyperlinkCount(path), 3);
  EXPECT_TRUE(pPE->hasHyperlink(path));
  std::unique_ptr<KaDbHyperlinkCollection> pAll(pPE->getHyperlinkCollection(path, false, true));
  ASSERT_EQ(pAll->count(), 3);
  EXPECT_EQ(pAll->item(2)->name(), KaString(L"out"));
  // With the flag true just in1 comes back, although the object it stops at has two links.
  std::unique_ptr<KaDbHyperlinkCollection> pFirst(pPE->getHyperlinkCollection(path, true, true));
  ASSERT_EQ(pFirst->count(), 1);
  EXPECT_EQ(pFirst->item(0)->name(), KaString(L"in1"));

  KaDbObjectIdArray bare;
  bare.append(path[0]);
  EXPECT_FALSE(pPE->hasHyperlink(bare));
  // A null id makes the count throw; it is not passed over as an object without links would be.
  bare.append(KaDbObjectId());
  EXPECT_THROW(pPE->getHyperlinkCount(bare), KaError);
}
