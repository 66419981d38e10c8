/*
 * Puts small recording functions behind the assertion and console hooks and checks that the group
 * filter runs before the assertion handler, and that console output without a hook returns 0.
 */
#include "KaAssert.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string g_seen;
void recordAssertion(const char* expression, const char*, int) { g_seen = expression; }
bool onlyUngrouped(const char* group) { return !group || !*group; }
int countConsole(const wchar_t*, va_list) { return 1; }

TEST(KaAssert, HooksDecideWhatHappens)
{
  kaSetAssertFunc(&recordAssertion);
  kaSetCheckAssertGroupFunc(&onlyUngrouped);
  kaAssertFailed("GS", "grouped", "f.cpp", 1);
  EXPECT_EQ(g_seen, "") << "a named group is not checked";
  kaAssertFailed(nullptr, "plain", "f.cpp", 2);
  EXPECT_EQ(g_seen, "plain");
  // The hooks outlive this test, so they are set back to null afterwards.
  kaSetAssertFunc(nullptr);
  kaSetCheckAssertGroupFunc(nullptr);

  EXPECT_EQ(kaPrintConsole(L"%d", 1), 0) << "no hook: dropped";
  kaExSetPrintConsoleInsideFunc(&countConsole);
  EXPECT_EQ(kaPrintConsole(L"%d", 1), 1);
  kaExSetPrintConsoleInsideFunc(nullptr);
}
} // namespace
