// A load worker holds a scope for its whole share and one for each object inside it: the inner one tells that
// object's refusal, the outer one keeps the thread a worker between objects, and a thread without a scope
// is never refused.
#include "KaDbLoadWorkerScope.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST(LoadWorkerScope, EachObjectsScopeInsideTheSharesTellsItsOwnRefusal)
{
  EXPECT_FALSE(KaDbLoadWorkerScope::refuse());
  {
    KaDbLoadWorkerScope share;
    for (int object = 0; object < 2; ++object)
    {
      KaDbLoadWorkerScope one;
      EXPECT_FALSE(one.refused());
      EXPECT_TRUE(KaDbLoadWorkerScope::refuse());
      EXPECT_TRUE(one.refused());
    }
    EXPECT_FALSE(share.refused());
    // Between objects the thread is still a worker; another thread, in no scope, is not.
    bool otherRefused = true;
    std::thread([&] { otherRefused = KaDbLoadWorkerScope::refuse(); }).join();
    EXPECT_FALSE(otherRefused);
    EXPECT_TRUE(KaDbLoadWorkerScope::refuse());
    EXPECT_TRUE(share.refused());
  }
  EXPECT_FALSE(KaDbLoadWorkerScope::refuse());
}

TEST(LoadWorkerScope, StubsComeFromTheInnermostScope)
{
  KaDbStub* const outer[] = {nullptr, reinterpret_cast<KaDbStub*>(0x10)};
  KaDbStub* const inner[] = {nullptr, reinterpret_cast<KaDbStub*>(0x20), reinterpret_cast<KaDbStub*>(0x30)};
  EXPECT_EQ(KaDbLoadWorkerScope::stubOf(1), nullptr);
  KaDbLoadWorkerScope share;
  share.setStubs(outer, 2);
  {
    KaDbLoadWorkerScope one;
    one.setStubs(inner, 3);
    EXPECT_EQ(KaDbLoadWorkerScope::stubOf(1), inner[1]);
    EXPECT_EQ(KaDbLoadWorkerScope::stubOf(2), inner[2]);
    EXPECT_EQ(KaDbLoadWorkerScope::stubOf(3), nullptr);
  }
  EXPECT_EQ(KaDbLoadWorkerScope::stubOf(1), outer[1]);
  EXPECT_EQ(KaDbLoadWorkerScope::stubOf(2), nullptr);
}
} // namespace
