#include "KaGiLinetype.h"

#include <gtest/gtest.h>

// The stored length holds until it is set to zero or the pattern's own dash operations change it.
TEST(GiLinetype, PatternLengthIsSummedWhileNotKnown)
{
  KaGiLinetype pattern;
  EXPECT_EQ(pattern.numDashes(), 0);
  EXPECT_EQ(pattern.patternLength(), 0.0);
  pattern.setNumDashes(2);
  pattern.setDashAt(0, 0.5);
  pattern.setDashAt(1, -0.25);
  EXPECT_EQ(pattern.patternLength(), 0.75);
  pattern.setPatternLength(2.0);
  EXPECT_EQ(pattern.patternLength(), 2.0);
  pattern.setPatternLength(1e-11);
  EXPECT_EQ(pattern.patternLength(), 0.75);
  pattern.setPatternLength(3.0);
  pattern.dashes()[0].length = 4.0; // the list itself leaves the stored length alone
  EXPECT_EQ(pattern.patternLength(), 3.0);
  pattern.setDashAt(0, 1.0);
  EXPECT_EQ(pattern.patternLength(), 1.25);
  EXPECT_THROW(pattern.setDashAt(2, 1.0), KaError);
}

TEST(GiLinetype, SettingADashEmptiesItFirst)
{
  KaGiLinetype pattern;
  pattern.setNumDashes(1);
  KaGiLinetypeDash& dash = pattern.dashes()[0];
  dash.text = KaString(L"GAS");
  dash.flags = KaGiLinetypeDash::kText | KaGiLinetypeDash::kUpright;
  dash.shapeScale = 2.0;
  pattern.setDashAt(0, -0.5);
  KaGiLinetypeDash expected;
  expected.length = -0.5;
  EXPECT_EQ(pattern.dashes()[0], expected);
}
