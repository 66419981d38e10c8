/*
 * Keeps a moment as a day number plus the milliseconds past its midnight, and converts it to and
 * from dates, clock times, the system clock and fractional days. Setters of a single field read
 * the other fields back and recompute through setDate or setTime. Floor division carries excess or
 * negative milliseconds into the day number, so the stored milliseconds stay within 0 to 86399999.
 * Time zone conversions go through milliseconds since 1970 and the C library.
 */
#include "KaTimeStamp.h"

#include <cmath>
#include <ctime>

namespace
{
// Julian day of 1 January 1970, the origin of the system clock.
constexpr KaInt64 kUnixEpochJulianDay = 2440588;

// C++ division truncates toward zero, which would put -1 ms on day 0. This rounds down instead, so
// floorDiv(-1, 86400000) is -1.
KaInt64 floorDiv(KaInt64 a, KaInt64 b)
{
  KaInt64 q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// For a positive b the result lies in 0..b-1 even when a is negative: floorMod(-1, 86400000) is
// 86399999.
KaInt64 floorMod(KaInt64 a, KaInt64 b)
{
  return a - floorDiv(a, b) * b;
}

// Fliegel and Van Flandern, with floor division so that years before the epoch of the count work too.
KaInt64 julianDayOf(KaInt64 year, KaInt64 month, KaInt64 day)
{
  // Bring the month into 1..12 first, carrying into the year.
  year += floorDiv(month - 1, 12);
  month = floorMod(month - 1, 12) + 1;
  // The year is counted from March, with a = 1 for January and February, so the leap day comes
  // last and needs no special case. For 1 January 2000, a = 1, y = 6799 and m = 10, which sums to
  // 2451545.
  KaInt64 a = (14 - month) / 12;
  KaInt64 y = year + 4800 - a;
  KaInt64 m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400) - 32045;
}

void dateOf(KaInt64 julianDay, short& year, short& month, short& day)
{
  // Undoes julianDayOf: b counts centuries, d the years within one and m the months from March. m
  // / 10 is 1 for January and February and moves them into the next calendar year.
  KaInt64 a = julianDay + 32044;
  KaInt64 b = floorDiv(4 * a + 3, 146097);
  KaInt64 c = a - floorDiv(146097 * b, 4);
  KaInt64 d = floorDiv(4 * c + 3, 1461);
  KaInt64 e = c - floorDiv(1461 * d, 4);
  KaInt64 m = (5 * e + 2) / 153;
  day = static_cast<short>(e - (153 * m + 2) / 5 + 1);
  month = static_cast<short>(m + 3 - 12 * (m / 10));
  year = static_cast<short>(100 * b + d - 4800 + m / 10);
}

KaInt64 nowUnixMsecs()
{
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<KaInt64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
} // namespace

KaTimeStamp::KaTimeStamp(InitialValue init)
{
  switch (init)
  {
  case kInitLocalTime:
    getLocalTime();
    break;
  case kInitUniversalTime:
    getUniversalTime();
    break;
  default:
    break;
  }
}

KaTimeStamp::KaTimeStamp(short month, short day, short year, short hour, short minute, short second,
                         short millisecond)
{
  // setTime may carry into the day number, so the date has to be in place first; the other order
  // would overwrite the carry.
  setDate(month, day, year);
  setTime(hour, minute, second, millisecond);
}

void KaTimeStamp::getDate(short& month, short& day, short& year) const
{
  dateOf(m_julianDay, year, month, day);
}

void KaTimeStamp::setDate(short month, short day, short year)
{
  m_julianDay = static_cast<KaInt32>(julianDayOf(year, month, day));
}

short KaTimeStamp::month() const
{
  short m, d, y;
  getDate(m, d, y);
  return m;
}

short KaTimeStamp::day() const
{
  short m, d, y;
  getDate(m, d, y);
  return d;
}

short KaTimeStamp::year() const
{
  short m, d, y;
  getDate(m, d, y);
  return y;
}

void KaTimeStamp::setMonth(short month)
{
  // The stored day goes along unchecked, so 31 January set to month 2 lands on 2 or 3 March.
  setDate(month, day(), year());
}

void KaTimeStamp::setDay(short day)
{
  setDate(month(), day, year());
}

void KaTimeStamp::setYear(short year)
{
  setDate(month(), day(), year);
}

void KaTimeStamp::getTime(short& hour, short& minute, short& second, short& millisecond) const
{
  KaInt32 ms = m_msecs;
  millisecond = static_cast<short>(ms % 1000);
  ms /= 1000;
  second = static_cast<short>(ms % 60);
  ms /= 60;
  minute = static_cast<short>(ms % 60);
  hour = static_cast<short>(ms / 60);
}

void KaTimeStamp::setTime(short hour, short minute, short second, short millisecond)
{
  // Computed in 64 bits because 1000 hours in milliseconds already exceed 32 bits.
  KaInt64 ms = ((static_cast<KaInt64>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
  KaInt64 day = m_julianDay + floorDiv(ms, kMsecsPerDay);
  m_julianDay = static_cast<KaInt32>(day);
  m_msecs = static_cast<KaInt32>(floorMod(ms, kMsecsPerDay));
}

short KaTimeStamp::hour() const
{
  short h, m, s, ms;
  getTime(h, m, s, ms);
  return h;
}

short KaTimeStamp::minute() const
{
  short h, m, s, ms;
  getTime(h, m, s, ms);
  return m;
}

short KaTimeStamp::second() const
{
  short h, m, s, ms;
  getTime(h, m, s, ms);
  return s;
}

short KaTimeStamp::millisecond() const
{
  short h, m, s, ms;
  getTime(h, m, s, ms);
  return ms;
}

void KaTimeStamp::setHour(short hour)
{
  setTime(hour, minute(), second(), millisecond());
}

void KaTimeStamp::setMinute(short minute)
{
  setTime(hour(), minute, second(), millisecond());
}

void KaTimeStamp::setSecond(short second)
{
  setTime(hour(), minute(), second, millisecond());
}

void KaTimeStamp::setMillisecond(short millisecond)
{
  setTime(hour(), minute(), second(), millisecond);
}

void KaTimeStamp::setToZero()
{
  m_julianDay = 0;
  m_msecs = 0;
}

void KaTimeStamp::getLocalTime()
{
  getUniversalTime();
  universalToLocal();
}

void KaTimeStamp::getUniversalTime()
{
  setFromUnixMsecs(nowUnixMsecs());
}

void KaTimeStamp::universalToLocal()
{
  KaInt64 msecs = unixMsecs();
  // Floor division finds the second that contains the instant before 1970 too. The milliseconds
  // stay in msecs and survive the shift.
  std::time_t t = static_cast<std::time_t>(floorDiv(msecs, 1000));
  std::tm local{};
  if (!localtime_r(&t, &local))
    return; // beyond what the C library can convert: left as it is
  setFromUnixMsecs(msecs + static_cast<KaInt64>(local.tm_gmtoff) * 1000);
}

void KaTimeStamp::localToUniversal()
{
  short month, day, year, hour, minute, second, msec;
  getDate(month, day, year);
  getTime(hour, minute, second, msec);
  std::tm local{};
  // tm counts years from 1900 and months from 0. It has no field for milliseconds, so they are
  // added back after mktime.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1; // let the time zone rules decide about daylight saving
  local.tm_wday = -1;  // mktime sets it on success; -1 is also a valid time, one second before 1970
  std::time_t t = mktime(&local);
  if (t == static_cast<std::time_t>(-1) && local.tm_wday == -1)
    return; // beyond what the C library can convert: left as it is
  setFromUnixMsecs(static_cast<KaInt64>(t) * 1000 + msec);
}

void KaTimeStamp::setJulianDate(KaInt32 julianDay, KaInt32 msecs)
{
  m_julianDay = static_cast<KaInt32>(julianDay + floorDiv(msecs, kMsecsPerDay));
  m_msecs = static_cast<KaInt32>(floorMod(msecs, kMsecsPerDay));
}

double KaTimeStamp::julianFraction() const
{
  return m_julianDay + static_cast<double>(m_msecs) / kMsecsPerDay;
}

void KaTimeStamp::setJulianFraction(double julianFraction)
{
  // floor keeps the fraction non-negative: -0.25 becomes day -1 and 0.75 of a day.
  double day = std::floor(julianFraction);
  auto msecs = static_cast<KaInt64>(std::llround((julianFraction - day) * kMsecsPerDay));
  // Rounding up to a whole day carries into the day number.
  setJulianDate(static_cast<KaInt32>(day), static_cast<KaInt32>(msecs));
}

KaTimeStamp KaTimeStamp::operator+(const KaTimeStamp& t) const
{
  KaTimeStamp res;
  res.setJulianDate(m_julianDay + t.m_julianDay, m_msecs + t.m_msecs);
  return res;
}

KaTimeStamp KaTimeStamp::operator-(const KaTimeStamp& t) const
{
  KaTimeStamp res;
  // Day 10 at 1:00 less day 9 at 23:00 is 1 day and -22 hours, which setJulianDate turns into 0
  // days and 2 hours.
  res.setJulianDate(m_julianDay - t.m_julianDay, m_msecs - t.m_msecs);
  return res;
}

void KaTimeStamp::setFromUnixMsecs(KaInt64 msecs)
{
  m_julianDay = static_cast<KaInt32>(kUnixEpochJulianDay + floorDiv(msecs, kMsecsPerDay));
  m_msecs = static_cast<KaInt32>(floorMod(msecs, kMsecsPerDay));
}

KaInt64 KaTimeStamp::unixMsecs() const
{
  // The epoch constant is 64 bits wide and widens the whole product; 32 bits would overflow within
  // a month of 1970.
  return (m_julianDay - kUnixEpochJulianDay) * kMsecsPerDay + m_msecs;
}
