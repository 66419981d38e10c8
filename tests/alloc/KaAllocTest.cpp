#include "KaAlloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace
{
TEST(KaAlloc, ZeroBytesGiveNullAndFreeingNullIsHarmless)
{
  EXPECT_EQ(karxAlloc(0), nullptr);
  karxFree(nullptr);
}

TEST(KaAlloc, ReallocToZeroFreesAndReallocOfNullAllocates)
{
  void* p = karxRealloc(nullptr, 32, 0);
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 32);
  EXPECT_EQ(karxRealloc(p, 0, 32), nullptr);
}

TEST(KaAlloc, ReallocKeepsContents)
{
  // Within a small block's size, from small to small and large, and back.
  const std::size_t steps[][2] = {{4, 12}, {4, 100}, {4, 4096}, {100, 1024}, {1024, 1025}, {5000, 40}, {40, 6000}};
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step[0]);
    auto* p = static_cast<unsigned char*>(karxAlloc(step[0]));
    for (std::size_t i = 0; i < step[0]; ++i)
      p[i] = static_cast<unsigned char>(i * 7 + 1);
    p = static_cast<unsigned char*>(karxRealloc(p, step[1], step[0]));
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < std::min(step[0], step[1]); ++i)
      ASSERT_EQ(p[i], static_cast<unsigned char>(i * 7 + 1)) << i;
    std::memset(p, 0, step[1]);
    karxFree(p);
  }
}

TEST(KaAlloc, SmallBlocksAreDistinctAlignedAndFreedBlocksServeTheirSizeAgain)
{
  const std::size_t sizes[] = {1, 16, 17, 200, 488, 1024, 1025, 70000};
  for (const std::size_t size : sizes)
  {
    SCOPED_TRACE(size);
    std::set<void*> seen;
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
    {
      void* p = karxAlloc(size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
      EXPECT_TRUE(seen.insert(p).second);
      std::memset(p, 0xA5, size);
      blocks.push_back(p);
    }
#if !defined(__SANITIZE_ADDRESS__)
    if (size <= 1024)
    {
      karxFree(blocks.back());
      EXPECT_EQ(karxAlloc(size), blocks.back());
    }
#endif
    for (void* p : blocks)
      karxFree(p);
  }
}

TEST(KaAlloc, BlocksFreedOnOtherThreadsAndLeftByEndedThreadsAreSafe)
{
  // Made on one thread, freed on another (more than a thread keeps), then taken by several at once.
  std::vector<void*> blocks(3000);
  std::thread maker([&] {
    for (std::size_t i = 0; i < blocks.size(); ++i)
      blocks[i] = karxAlloc(8 + i % 300);
  });
  maker.join();
  for (void* p : blocks)
    karxFree(p);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      std::vector<unsigned char*> mine;
      for (int i = 0; i < 2000; ++i)
      {
        auto* p = static_cast<unsigned char*>(karxAlloc(8 + i % 300));
        std::memset(p, t, 8 + i % 300);
        mine.push_back(p);
      }
      for (std::size_t i = 0; i < mine.size(); ++i)
      {
        EXPECT_EQ(mine[i][0], t);
        EXPECT_EQ(mine[i][7 + i % 300], t);
        karxFree(mine[i]);
      }
    });
  for (std::thread& t : threads)
    t.join();
}

TEST(KaAlloc, MemoryUsageQueryIsZero)
{
  EXPECT_EQ(GetMemoryUsageInternalInfo(), 0);
}

// The operators are ours only in builds that replace them (sanitizer builds keep the runtime's).
class KaAllocOperators : public ::testing::Test
{
protected:
  void SetUp() override
  {
#ifndef KA_ALLOC_OPERATORS_REPLACED
    GTEST_SKIP() << "global allocation operators not replaced in this build";
#endif
  }
};

TEST_F(KaAllocOperators, NewOfZeroBytesGivesDistinctBlocks)
{
  void* a = ::operator new(0);
  void* b = ::operator new(0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  ::operator delete(a);
  ::operator delete(b);
}

int g_handlerCalls = 0;
void* g_reserve = nullptr;

void releaseReserve()
{
  ++g_handlerCalls;
  karxFree(g_reserve);
  g_reserve = nullptr;
  std::set_new_handler(nullptr);
}

TEST_F(KaAllocOperators, FailedNewCallsTheHandlerAndRetries)
{
  g_handlerCalls = 0;
  g_reserve = karxAlloc(1024);
  std::set_new_handler(releaseReserve);
  // A size the heap cannot give: the handler runs once, clears itself, and the retry throws.
  EXPECT_THROW((void)::operator new(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
  EXPECT_EQ(g_handlerCalls, 1);
  EXPECT_EQ(std::get_new_handler(), nullptr);
}

TEST_F(KaAllocOperators, NoThrowNewGivesNullWithoutHandler)
{
  std::set_new_handler(nullptr);
  EXPECT_EQ(::operator new(static_cast<std::size_t>(-1) / 2, std::nothrow), nullptr);
}

TEST_F(KaAllocOperators, NewExpressionsTakeBlocksFromTheSharedHeap)
{
  // A block from a new-expression is a heap block the allocation library can return, and the reverse.
  char* p = new char[10];
  std::memset(p, 1, 10);
  karxFree(p);
  char* pLarge = new char[5000];
  std::memset(pLarge, 1, 5000);
  karxFree(pLarge);
  void* q = karxAlloc(sizeof(int));
  std::memset(q, 1, sizeof(int));
  ::operator delete(q);
}
} // namespace
