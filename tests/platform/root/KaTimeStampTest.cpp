/*
 * Checks a time stamp held as a day number and milliseconds past midnight: its conversion to and
 * from calendar dates, the carry between the two parts, arithmetic and time zones. Expected values
 * are fixed numbers, except for the current time, which is bracketed by two clock readings.
 */
#include "KaTimeStamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
struct DateCase
{
  short month, day, year;
  // Years are counted with a year zero, so day 0 falls in year -4713. The two 1900 rows are
  // neighbours, 2415079 and 2415080, because that year has no 29 February.
  KaInt32 julianDay;
};

// Known day numbers, including leap days and century rules.
const DateCase kDates[] = {
    {1, 1, 2000, 2451545},  {1, 1, 1970, 2440588},  {2, 29, 2000, 2451604}, {3, 1, 1900, 2415080},
    {2, 28, 1900, 2415079}, {12, 31, 1999, 2451544}, {10, 15, 1582, 2299161}, {11, 24, -4713, 0},
};

TEST(KaTimeStamp, DateAndJulianDayAgree)
{
  for (const auto& c : kDates)
  {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    KaTimeStamp t;
    t.setDate(c.month, c.day, c.year);
    EXPECT_EQ(t.julianDay(), c.julianDay);
    short m, d, y;
    KaTimeStamp fromDay;
    fromDay.setJulianDate(c.julianDay, 0);
    fromDay.getDate(m, d, y);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
    EXPECT_EQ(y, c.year);
  }
}

TEST(KaTimeStamp, InitialValues)
{
  KaTimeStamp zero(KaTimeStamp::kInitZero);
  EXPECT_EQ(zero, KaTimeStamp());
  EXPECT_EQ(zero.julianDay(), 0);
  EXPECT_EQ(zero.msecsPastMidnight(), 0);
  // time() reads the coarse clock, which can lag the one the stamp reads across a second boundary.
  auto realSeconds = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<KaInt64>(ts.tv_sec);
  };
  KaInt64 before = realSeconds();
  KaTimeStamp now(KaTimeStamp::kInitUniversalTime);
  KaInt64 after = realSeconds();
  // 2440588 is the day number of 1 January 1970. The widening comes before the multiplication,
  // since 24856 days in seconds already exceed 32 bits.
  KaInt64 seconds = (static_cast<KaInt64>(now.julianDay()) - 2440588) * 86400 + now.msecsPastMidnight() / 1000;
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

TEST(KaTimeStamp, TimeOfDayAndCarry)
{
  KaTimeStamp t(6, 15, 2021, 13, 45, 30, 250);
  EXPECT_EQ(t.msecsPastMidnight(), ((13 * 60 + 45) * 60 + 30) * 1000 + 250);
  short h, m, s, ms;
  t.getTime(h, m, s, ms);
  EXPECT_EQ(h, 13);
  EXPECT_EQ(m, 45);
  EXPECT_EQ(s, 30);
  EXPECT_EQ(ms, 250);
  KaInt32 day = t.julianDay();
  // Hour 25 is accepted and carried: one day more and 1 o'clock.
  t.setTime(25, 0, 0, 0);
  EXPECT_EQ(t.julianDay(), day + 1);
  EXPECT_EQ(t.hour(), 1);
  // A negative time borrows a day, so -1 gives the last millisecond of the day before.
  t.setJulianDate(day, -1);
  EXPECT_EQ(t.julianDay(), day - 1);
  EXPECT_EQ(t.msecsPastMidnight(), KaTimeStamp::kMsecsPerDay - 1);
}

TEST(KaTimeStamp, JulianFraction)
{
  KaTimeStamp t;
  // The day begins at midnight here, so a quarter of a day is 6 in the morning, not an offset from
  // noon.
  t.setJulianDate(2451545, KaTimeStamp::kMsecsPerDay / 4);
  EXPECT_DOUBLE_EQ(t.julianFraction(), 2451545.25);
  KaTimeStamp u;
  u.setJulianFraction(2451545.75);
  EXPECT_EQ(u.julianDay(), 2451545);
  EXPECT_EQ(u.msecsPastMidnight(), KaTimeStamp::kMsecsPerDay * 3 / 4);
  // A fraction that rounds to a whole day becomes the next day.
  u.setJulianFraction(2451545.9999999999);
  EXPECT_EQ(u.julianDay(), 2451546);
  EXPECT_EQ(u.msecsPastMidnight(), 0);
}

TEST(KaTimeStamp, OrderAndDurations)
{
  KaTimeStamp a(1, 1, 2000, 23, 0, 0, 0), b(1, 2, 2000, 1, 0, 0, 0);
  EXPECT_LT(a, b);
  EXPECT_NE(a, b);
  // The later stamp has the smaller time of day, 1:00 against 23:00, so the subtraction must
  // borrow the one day between them and leave 2 hours.
  KaTimeStamp diff = b - a;
  EXPECT_EQ(diff.julianDay(), 0);
  EXPECT_EQ(diff.msecsPastMidnight(), 2 * 3600 * 1000);
  EXPECT_EQ(a + diff, b);
}

// Switches the time zone of the whole process for one scope and puts the former state back on
// leaving, even when an assertion returns early.
class ZoneGuard
{
public:
  explicit ZoneGuard(const char* zone)
  {
    if (const char* old = std::getenv("TZ"))
      m_old = old, m_had = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard()
  {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::string m_old;
  bool m_had = false;
};

TEST(KaTimeStamp, LocalAndUniversalConvertBothWays)
{
  // POSIX counts zone offsets westward, so the minus sign means east. The 23:30 below therefore
  // becomes 1:30 on the next day, which is also the next year.
  ZoneGuard zone("KAT-2"); // two hours east of Greenwich, no daylight saving
  KaTimeStamp t(12, 31, 2020, 23, 30, 0, 5);
  KaTimeStamp local = t;
  local.universalToLocal();
  EXPECT_EQ(local, KaTimeStamp(1, 1, 2021, 1, 30, 0, 5));
  local.localToUniversal();
  EXPECT_EQ(local, t);
}
} // namespace
