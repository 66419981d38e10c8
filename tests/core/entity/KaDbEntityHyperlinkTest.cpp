#include "KaDbEntityHyperlinkPEImpl.h"
#include "KaDbHyperlinkCollection.h"
#include "KaEntityFixture.h"

#include <memory>

namespace
{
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
