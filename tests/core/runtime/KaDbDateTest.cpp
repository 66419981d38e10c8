/*
 * Checks how a date is stored, read back and built from a time stamp. A memory filer stands in for
 * the drawing file: values are written, the position goes back to the start, and the same bytes
 * are read either as plain integers or through dwgIn. The table test writes the raw integers
 * itself, so it can feed dwgIn values that a valid date would not write.
 */
#include "KaDbDate.h"
#include "KaMemoryDwgFiler.h"

#include <gtest/gtest.h>

namespace
{
using Filer = KaMemoryDwgFiler;

TEST(KaDbDate, WritesDayThenTimeAndReadsThemBack)
{
  KaDbDate date(KaTimeStamp(7, 14, 2023, 10, 20, 30, 400));
  Filer filer;
  date.dwgOut(&filer);
  filer.seek(0, static_cast<KaDb::FilerSeekType>(0));
  // The form on file: two 32-bit integers, the day first.
  EXPECT_EQ(filer.rdInt32(), date.julianDay());
  EXPECT_EQ(filer.rdInt32(), date.msecsPastMidnight());
  // Goes back once more, so that dwgIn reads the same two integers just checked by hand.
  filer.seek(0, static_cast<KaDb::FilerSeekType>(0));
  KaDbDate back;
  back.dwgIn(&filer);
  EXPECT_EQ(back.julianDay(), date.julianDay());
  EXPECT_EQ(back.msecsPastMidnight(), date.msecsPastMidnight());
}

TEST(KaDbDate, ReadsStoredFieldsWithTimeOfDayClamped)
{
  struct Case
  {
    KaInt32 day, msecs;
    KaInt32 expectedDay, expectedMsecs;
  };
  // A day has 24 * 60 * 60 * 1000 = 86400000 milliseconds, so 86399999 is the last valid value. A
  // stored -1 reads as 4294967295 when unsigned, which is above that limit and is clamped to it.
  const Case cases[] = {
      {2451545, 0, 2451545, 0},
      {2451545, 86399999, 2451545, 86399999},
      {2451545, 86400000, 2451545, 86399999}, // one past the end of the day
      {2451545, -1, 2451545, 86399999},       // negative: taken as a large unsigned number
      {-5, 1000, -5, 1000},                   // the day is passed on unchecked
      {0x7fffffff, 12, 0x7fffffff, 12},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.day << " " << c.msecs);
    Filer filer;
    filer.wrInt32(c.day);
    filer.wrInt32(c.msecs);
    filer.seek(0, static_cast<KaDb::FilerSeekType>(0));
    KaDbDate date;
    date.dwgIn(&filer);
    EXPECT_EQ(date.julianDay(), c.expectedDay);
    EXPECT_EQ(date.msecsPastMidnight(), c.expectedMsecs);
  }
}

TEST(KaDbDate, ConstructionAndAssignment)
{
  EXPECT_EQ(KaDbDate(), KaDbDate(KaTimeStamp::kInitZero));
  // A leap day in its last millisecond: an error of one in either the day or the time would show.
  KaTimeStamp stamp(2, 29, 2024, 23, 59, 59, 999);
  KaDbDate date;
  date = stamp;
  EXPECT_EQ(static_cast<const KaTimeStamp&>(date), stamp);
  // Adding a data member to KaDbDate stops the build here.
  static_assert(sizeof(KaDbDate) == sizeof(KaTimeStamp), "a date is its time stamp and nothing else");
}
} // namespace
