#include "KaAlloc.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <new>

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
  EXPECT_GE(malloc_usable_size(p), 32u);
  EXPECT_EQ(karxRealloc(p, 0, 32), nullptr);
}

TEST(KaAlloc, ReallocKeepsContents)
{
  auto* p = static_cast<unsigned char*>(karxAlloc(4));
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<unsigned char>(i + 1);
  p = static_cast<unsigned char*>(karxRealloc(p, 4096, 4));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[3], 4);
  karxFree(p);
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
  EXPECT_GE(malloc_usable_size(p), 10u);
  karxFree(p);
  void* q = karxAlloc(sizeof(int));
  EXPECT_GE(malloc_usable_size(q), sizeof(int));
  ::operator delete(q);
}
} // namespace
