// The system-variable dictionary enters its variables on its first use: once, whatever the operation,
// with the filler's own puts and lookups going straight through, and other threads waiting for it.

#include "KaDbSysVarDictionaryImpl.h"
#include "KaRxObjectImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
int g_nFills = 0;
KaDbSysVarDictionaryImpl* g_pFilled = nullptr;

// Enters A, B and C the way the variables are entered: through the dictionary itself.
void fillThree()
{
  ++g_nFills;
  for (const wchar_t* name : {L"A", L"B", L"C"})
  {
    KaSmartPtr<KaDbSysVarDictionaryImpl> pValue = KaRxObjectImpl<KaDbSysVarDictionaryImpl>::createObject();
    g_pFilled->putAt(KaString(name), pValue.get());
  }
  // A lookup while entering sees what is in so far.
  EXPECT_TRUE(g_pFilled->has(KaString(L"a")));
}

KaSmartPtr<KaDbSysVarDictionaryImpl> lazyDictionary()
{
  KaSmartPtr<KaDbSysVarDictionaryImpl> pDictionary = KaRxObjectImpl<KaDbSysVarDictionaryImpl>::createObject();
  pDictionary->setFill(&fillThree);
  g_pFilled = pDictionary.get();
  g_nFills = 0;
  return pDictionary;
}
} // namespace

TEST(KaDbSysVarDictionaryImplTest, EveryOperationFindsTheDictionaryFull)
{
  using Operation = std::function<void(KaDbSysVarDictionaryImpl&)>;
  const std::vector<Operation> operations = {
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_EQ(d.numEntries(), 3u); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_FALSE(d.getAt(KaString(L"b")).isNull()); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_FALSE(d.getAt(KaUInt32(2)).isNull()); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_TRUE(d.has(KaString(L"C"))); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_TRUE(d.has(KaUInt32(0))); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_EQ(d.idAt(KaString(L"c")), 2u); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_EQ(d.keyAt(1), KaString(L"B")); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_FALSE(d.remove(KaString(L"A")).isNull()); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_FALSE(d.remove(KaUInt32(0)).isNull()); },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_TRUE(d.resetKey(0, KaString(L"D"))); },
      // A put of a name the filler also enters: the later put wins, as when the variables came first.
      [](KaDbSysVarDictionaryImpl& d) {
        EXPECT_FALSE(d.putAt(KaString(L"A"), nullptr).isNull());
        EXPECT_TRUE(d.getAt(KaString(L"A")).isNull());
      },
      [](KaDbSysVarDictionaryImpl& d) { EXPECT_FALSE(d.putAt(KaUInt32(1), nullptr).isNull()); },
      [](KaDbSysVarDictionaryImpl& d) {
        d.reserve(10);
        EXPECT_EQ(d.numEntries(), 3u);
      },
      [](KaDbSysVarDictionaryImpl& d) {
        int n = 0;
        for (KaRxDictionaryIteratorPtr it = d.newIterator(); !it->done(); it->next())
          ++n;
        EXPECT_EQ(n, 3);
      },
  };
  for (std::size_t i = 0; i < operations.size(); ++i)
  {
    SCOPED_TRACE(i);
    KaSmartPtr<KaDbSysVarDictionaryImpl> pDictionary = lazyDictionary();
    EXPECT_EQ(g_nFills, 0);
    operations[i](*pDictionary);
    EXPECT_EQ(g_nFills, 1);
    pDictionary->numEntries();
    EXPECT_EQ(g_nFills, 1);
  }
}

TEST(KaDbSysVarDictionaryImplTest, ThreadsOnTheirFirstUseWaitForOneFill)
{
  KaSmartPtr<KaDbSysVarDictionaryImpl> pDictionary = lazyDictionary();
  std::atomic<int> nFull{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      if (pDictionary->numEntries() == 3u)
        ++nFull;
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(nFull.load(), 4);
  EXPECT_EQ(g_nFills, 1);
}

TEST(KaDbSysVarDictionaryImplTest, WithoutFillerItIsAPlainDictionary)
{
  KaSmartPtr<KaDbSysVarDictionaryImpl> pDictionary = KaRxObjectImpl<KaDbSysVarDictionaryImpl>::createObject();
  EXPECT_EQ(pDictionary->numEntries(), 0u);
  pDictionary->putAt(KaString(L"x"), nullptr);
  EXPECT_TRUE(pDictionary->has(KaString(L"X")));
}
