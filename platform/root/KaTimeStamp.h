#ifndef KA_TIME_STAMP_H
#define KA_TIME_STAMP_H

#include "KaRootExport.h"

#include <compare>

// A calendar date and time of day, kept as a Julian day number (proleptic Gregorian calendar; day
// 2451545 is 1 January 2000) and the milliseconds past midnight. Whether it is local or universal
// time is the holder's knowledge; the conversions assume the process's time zone.
class KA_EXPORT KaTimeStamp
{
public:
  enum InitialValue
  {
    kInitZero = 1,
    kInitLocalTime = 2,
    kInitUniversalTime = 3
  };

  static constexpr KaInt32 kMsecsPerDay = 86400000;

  // Julian day 0 at midnight.
  KaTimeStamp() = default;
  explicit KaTimeStamp(InitialValue init);
  KaTimeStamp(short month, short day, short year, short hour = 0, short minute = 0, short second = 0,
              short millisecond = 0);

  void getDate(short& month, short& day, short& year) const;
  void setDate(short month, short day, short year);
  short month() const;
  short day() const;
  short year() const;
  void setMonth(short month);
  void setDay(short day);
  void setYear(short year);

  void getTime(short& hour, short& minute, short& second, short& millisecond) const;
  // Values beyond their range carry into the day (25 hours is the next day at 1:00).
  void setTime(short hour, short minute, short second, short millisecond);
  short hour() const;
  short minute() const;
  short second() const;
  short millisecond() const;
  void setHour(short hour);
  void setMinute(short minute);
  void setSecond(short second);
  void setMillisecond(short millisecond);

  void setToZero();
  // The current time, local or universal.
  void getLocalTime();
  void getUniversalTime();
  // Reinterpret the stored value as universal time and convert it to local time, and back.
  void universalToLocal();
  void localToUniversal();

  KaInt32 julianDay() const { return m_julianDay; }
  KaInt32 msecsPastMidnight() const { return m_msecs; }
  void setJulianDay(KaInt32 julianDay) { m_julianDay = julianDay; }
  void setMsecsPastMidnight(KaInt32 msecs) { setJulianDate(m_julianDay, msecs); }
  // Milliseconds outside one day carry into the day number.
  void setJulianDate(KaInt32 julianDay, KaInt32 msecs);
  // Day number plus the elapsed fraction of the day.
  double julianFraction() const;
  void setJulianFraction(double julianFraction);

  bool operator==(const KaTimeStamp& t) const = default;
  auto operator<=>(const KaTimeStamp& t) const = default;

  // Durations: the day numbers and milliseconds add or subtract, with carry.
  KaTimeStamp operator+(const KaTimeStamp& t) const;
  KaTimeStamp operator-(const KaTimeStamp& t) const;
  KaTimeStamp& operator+=(const KaTimeStamp& t) { return *this = *this + t; }
  KaTimeStamp& operator-=(const KaTimeStamp& t) { return *this = *this - t; }

private:
  void setFromUnixMsecs(KaInt64 msecs);
  KaInt64 unixMsecs() const;

  // Declared first so that the defaulted ordering compares the day before the time.
  KaInt32 m_julianDay = 0;
  KaInt32 m_msecs = 0;
};

#endif
