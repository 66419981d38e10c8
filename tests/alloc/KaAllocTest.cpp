#include "KaAlloc.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <thread>
#include <vector>

namespace
{
#if !defined(KA_ALLOC_SANITIZED)
// Whether the mapping holding an address may be backed by huge pages, which hold a whole range from its first
// touch whatever the pool writes.
bool mayHoldHugePages(std::uintptr_t address)
{
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(maps, line))
  {
    unsigned long long from = 0, to = 0;
    // A mapping's first line starts with its range; the lines of its figures with a name.
    if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2)
      inside = address >= from && address < to;
    else if (inside && line.rfind("THPeligible:", 0) == 0)
      return line.find('1') != std::string::npos;
  }
  return true;
}

// First, while the pool is small (its first chunk is never in huge pages). A drawing takes a few blocks of most sizes: the first block of a fresh size leaves the rest of its span
// (16 kB) out of memory beyond the page it lies in, where taking a batch of blocks once wrote into all of them.
TEST(KaAlloc, AFreshSizeKeepsToThePageOfItsFirstBlock)
{
  constexpr std::uintptr_t kSpan = 16384, kPage = 4096;
  if (::sysconf(_SC_PAGESIZE) != static_cast<long>(kPage))
    GTEST_SKIP() << "pages of another size";
  // Sizes no other test takes: the first whose block starts a span is fresh.
  for (std::size_t size = 1024; size >= 520; size -= 8)
  {
    if (size == 1000)
      continue;
    void* p = karxAlloc(size);
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    if (address % kSpan != 0)
    {
      karxFree(p);
      continue;
    }
    if (mayHoldHugePages(address))
      GTEST_SKIP() << "the span may lie in a huge page";
    unsigned char resident[3] = {};
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(address + kPage), 3 * kPage, resident), 0);
    for (int page = 0; page < 3; ++page)
      EXPECT_EQ(resident[page] & 1, 0) << "size " << size << ", page " << page + 1 << " of its span";
    karxFree(p);
    return;
  }
  GTEST_SKIP() << "no fresh size left";
}
#endif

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
  // Each block is aligned for any object of its size: 16 bytes, or the largest power of two an object of
  // a smaller or odd size can need (its size is a multiple of its alignment).
  const std::size_t sizes[][2] = {{1, 1},   {8, 8},     {16, 16}, {17, 1},     {24, 8},    {40, 8},
                                  {120, 8}, {160, 16},  {200, 8}, {488, 8},    {1000, 8},  {1024, 16},
                                  {1025, 16}, {70000, 16}};
  for (const auto& [size, alignment] : sizes)
  {
    SCOPED_TRACE(size);
    std::set<void*> seen;
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
    {
      void* p = karxAlloc(size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
      EXPECT_TRUE(seen.insert(p).second);
      std::memset(p, 0xA5, size);
      blocks.push_back(p);
    }
#if !defined(KA_ALLOC_SANITIZED)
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

#if !defined(KA_ALLOC_SANITIZED)
TEST(KaAlloc, BlocksOfEightBytesOffTheSixteenByteGridTakeTheirOwnSize)
{
  // A drawing's records of such sizes lie side by side, not one 16-byte step apart.
  for (const std::size_t size : {std::size_t(24), std::size_t(120), std::size_t(168)})
  {
    SCOPED_TRACE(size);
    std::vector<std::uintptr_t> blocks;
    for (int i = 0; i < 300; ++i)
      blocks.push_back(reinterpret_cast<std::uintptr_t>(karxAlloc(size)));
    std::sort(blocks.begin(), blocks.end());
    std::size_t sideBySide = 0;
    for (std::size_t i = 1; i < blocks.size(); ++i)
      sideBySide += blocks[i] - blocks[i - 1] == size;
    EXPECT_GT(sideBySide, 0u);
    for (const std::uintptr_t p : blocks)
      karxFree(reinterpret_cast<void*>(p));
  }
}
#endif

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

// A thread that only frees keeps what it freed until it ends, then hands it to the others: a fresh thread
// is given those blocks again rather than new ones. The size is one no other test uses.
TEST(KaAlloc, BlocksFreedByAThreadThatNeverAllocatedGoBackWhenItEnds)
{
  constexpr std::size_t kSize = 1000;
  std::vector<void*> blocks(20);
  for (void*& p : blocks)
    p = karxAlloc(kSize);
  std::thread([&] {
    for (void* p : blocks)
      karxFree(p);
  }).join();
  std::vector<void*> again;
  std::thread([&] {
    for (std::size_t i = 0; i < blocks.size(); ++i)
      again.push_back(karxAlloc(kSize));
  }).join();
  const std::set<void*> freed(blocks.begin(), blocks.end());
  for (void* p : again)
  {
    EXPECT_EQ(freed.count(p), 1u) << p;
    karxFree(p);
  }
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
