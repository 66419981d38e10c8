/*
 * Checks a grip record by setting values and reading them back, then by driving the two call-backs
 * it can hold. The call-backs leave their traces in a tip string and in two globals, so the second
 * test sets the counter to zero before it relies on it.
 */
#include "KaDbGripData.h"

#include <gtest/gtest.h>

// A grip as an entity hands it out: its point, application data, flags and the editor's call-backs.
namespace
{
int g_statusCalls = 0;
KaDbGripData::GripStatus g_lastStatus = KaDbGripData::kGripStart;

void countStatus(KaDbGripData*, const KaDbObjectId&, KaDbGripData::GripStatus status)
{
  ++g_statusCalls;
  g_lastStatus = status;
}

// The answer depends on the grip's own application data, so a right tip shows that the grip hands
// itself to the function.
KaString tipOf(KaDbGripData* pGrip)
{
  return pGrip->appData() ? KaString(L"stretch") : KaString(L"none");
}
} // namespace

TEST(KaDbGripData, KeepsWhatTheEntityGaveIt)
{
  KaDbGripData empty;
  EXPECT_EQ(empty.gripPoint(), KaGePoint3d());
  EXPECT_EQ(empty.appData(), nullptr);
  EXPECT_EQ(empty.appDataClass(), nullptr);
  EXPECT_EQ(empty.alternateBasePoint(), nullptr);
  EXPECT_EQ(empty.bitFlags(), 0u);

  int tag = 0;
  KaDbGripData grip({1, 2, 3}, &tag);
  EXPECT_EQ(grip.gripPoint(), KaGePoint3d(1, 2, 3));
  EXPECT_EQ(grip.appData(), &tag);
  const KaGePoint3d base(4, 5, 6);
  grip.setAlternateBasePoint(&base);
  ASSERT_NE(grip.alternateBasePoint(), nullptr);
  EXPECT_EQ(*grip.alternateBasePoint(), base);
  grip.setAlternateBasePoint(nullptr);
  EXPECT_EQ(grip.alternateBasePoint(), nullptr);

  grip.setFlag(KaDbGripData::kSkipWhenShortening, true);
  grip.setFlag(KaDbGripData::kTriggerGrip, true);
  // 17 is 16 + 1: setting the second flag keeps the bit of the first. Clearing one of them below
  // must likewise leave the other.
  EXPECT_EQ(grip.bitFlags(), 17u);
  grip.setFlag(KaDbGripData::kSkipWhenShortening, false);
  EXPECT_FALSE(grip.isFlagSet(KaDbGripData::kSkipWhenShortening));
  EXPECT_TRUE(grip.isFlagSet(KaDbGripData::kTriggerGrip));

  // Copies share nothing: the grip array of an entity holds shared pointers instead.
  KaDbGripData copy = grip;
  copy.setGripPoint({0, 0, 0});
  EXPECT_EQ(grip.gripPoint(), KaGePoint3d(1, 2, 3));
}

TEST(KaDbGripData, CallsTheEditorsFunctionsOnlyWhenSet)
{
  KaDbGripData grip;
  g_statusCalls = 0;
  // With no function set, the status is dropped and the tip comes back empty, so a caller need not
  // ask first whether the editor set one.
  grip.notifyStatus(KaDbObjectId(), KaDbGripData::kGripEnd);
  EXPECT_EQ(g_statusCalls, 0);
  EXPECT_TRUE(grip.toolTip().isEmpty());

  grip.setGripOpStatFunc(&countStatus);
  grip.setToolTipFunc(&tipOf);
  grip.notifyStatus(KaDbObjectId(), KaDbGripData::kGripAbort);
  EXPECT_EQ(g_statusCalls, 1);
  EXPECT_EQ(g_lastStatus, KaDbGripData::kGripAbort);
  EXPECT_EQ(grip.toolTip(), KaString(L"none"));
  int tag = 0;
  grip.setAppData(&tag);
  EXPECT_EQ(grip.toolTip(), KaString(L"stretch"));
}
