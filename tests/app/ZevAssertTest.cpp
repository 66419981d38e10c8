/*
 * Checks what the assertion reporting does without a user: which group names pass the filter, and
 * which title and text reach the prompt's sink in unattended mode.
 */
#include "ZevAssert.h"
#include "ZevPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(AssertionDialog, GroupFilterChecksOnlyAssertionsOfNoGroup)
{
  EXPECT_TRUE(assertGroupFilter(nullptr));
  EXPECT_TRUE(assertGroupFilter(""));
  EXPECT_FALSE(assertGroupFilter("DbCore"));
  EXPECT_FALSE(assertGroupFilter(" "));
}

TEST(AssertionDialog, UnattendedReportIsPrintedCutAndIgnored)
{
  std::vector<std::pair<std::string, std::string>> shown;
  ZevPrompt::setUnattended(true);
  ZevPrompt::setSink([&](ZevPrompt::Kind, const std::string& title, const std::string& text) {
    shown.push_back({title, text});
  });
  assertHandler("x > 0", "file.cpp", 12);
  const std::string longText(9000, 'a');
  // The 9000 characters reach the sink as 8190, and the call answers false without waiting for
  // anyone.
  EXPECT_FALSE(xv_dbg_report("Caption", "%s", longText.c_str()));
  // The sink holds a reference to the local vector, so it must go before the test returns.
  ZevPrompt::setSink(nullptr);
  ZevPrompt::setUnattended(false);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, "Assertion failed!");
  EXPECT_EQ(shown[0].second, "Expression: \"x > 0\"\nFile: \"file.cpp\"\nLine: 12");
  EXPECT_EQ(shown[1].second.size(), 8190u);
}
