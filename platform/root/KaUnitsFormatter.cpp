/*
 * Turns lengths, angles and lineweights into text and back. Lengths and angles are mostly scaled
 * to the smallest step the precision allows, rounded once to a whole count and only then split
 * into feet and inches or degrees and minutes, so that a part does not show as a full 12 or 60.
 * Scientific and very large decimal values go through snprintf instead. Reading moves a Reader
 * along the text and backs up where an optional part fails; the public methods then accept only
 * trailing spaces and throw KaError for anything else.
 */
#include "KaUnitsFormatter.h"

#include "KaError.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <numeric>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.283185307179586;

int clampPrecision(int precision)
{
  return precision < 0 ? 0 : (precision > 8 ? 8 : precision);
}

// Half away from zero as the value reads in decimal: a tiny nudge keeps 2.675 at two places from
// falling to 2.67 because its binary form lies just below.
double roundSteps(double nonNegative)
{
  // The nudge is a factor, so it scales with the value. Adding 0.5 and taking the floor rounds
  // halves away from zero only for non-negative input, which is why callers pass magnitudes.
  return std::floor(nonNegative * (1.0 + 4.0 * DBL_EPSILON) + 0.5);
}

double power10(int n)
{
  double p = 1.0;
  for (int i = 0; i < n; ++i)
    p *= 10.0;
  return p;
}

std::wstring wholeText(double whole)
{
  // The largest double has 309 digits before the point, so the buffer holds any finite value.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

std::wstring zeroPadded(double value, int width)
{
  std::wstring s = wholeText(value);
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), L'0');
  return s;
}

// A non-negative decimal as whole part and fraction digits.
struct Digits
{
  std::wstring whole;
  std::wstring fraction;
  // An empty part counts as zero, so the test holds before and after suppressZeros.
  bool isZero() const { return whole.find_first_not_of(L'0') == std::wstring::npos && fraction.find_first_not_of(L'0') == std::wstring::npos; }
};

// steps counts units of 10^-precision.
Digits digitsOfSteps(double steps, int precision)
{
  // With precision 2, 12345 steps give scale 100, whole 123 and rest 45, which reads 123.45. A
  // rest of 5 is padded to "05".
  const double scale = power10(precision);
  const double whole = std::floor(steps / scale);
  double rest = steps - whole * scale;
  if (rest < 0)
    rest = 0;
  return {wholeText(whole), precision > 0 ? zeroPadded(rest, precision) : std::wstring()};
}

Digits fixedDigits(double nonNegative, int precision)
{
  const double steps = roundSteps(nonNegative * power10(precision));
  // Below this bound a whole count of steps is exact in a double. Larger values, including a
  // product that overflowed to infinity, are printed from the original number.
  if (steps < 9.0e15)
    return digitsOfSteps(steps, precision);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", precision, nonNegative);
  std::string s(buf);
  const std::size_t dot = s.find('.');
  Digits d;
  d.whole.assign(s.begin(), dot == std::string::npos ? s.end() : s.begin() + static_cast<long>(dot));
  if (dot != std::string::npos)
    d.fraction.assign(s.begin() + static_cast<long>(dot) + 1, s.end());
  return d;
}

// Trailing zeros go first. With both flags "0.00" loses its fraction and the lone "0" is then
// kept, while "0.50" becomes ".5".
void suppressZeros(Digits& d, bool leading, bool trailing)
{
  if (trailing)
  {
    const std::size_t last = d.fraction.find_last_not_of(L'0');
    d.fraction.erase(last == std::wstring::npos ? 0 : last + 1);
  }
  if (leading && d.whole == L"0" && !d.fraction.empty())
    d.whole.clear();
}

std::wstring separatorOr(const wchar_t* sep, const wchar_t* fallback)
{
  return (sep && *sep) ? std::wstring(sep) : std::wstring(fallback);
}

std::wstring joinDigits(const Digits& d, const wchar_t* decSep, const wchar_t* thousandsSep = nullptr)
{
  std::wstring whole = d.whole;
  const std::wstring group = separatorOr(thousandsSep, L"");
  // Groups are inserted from the right so that the positions still to come do not shift: 1234567
  // is split at 4, then at 1.
  if (!group.empty())
    for (int pos = static_cast<int>(whole.size()) - 3; pos > 0; pos -= 3)
      whole.insert(static_cast<std::size_t>(pos), group);
  std::wstring text = whole;
  if (!d.fraction.empty())
    text += separatorOr(decSep, L".") + d.fraction;
  return text.empty() ? std::wstring(L"0") : text;
}

std::wstring fractionText(double numerator, double denominator)
{
  const long long n = static_cast<long long>(numerator);
  const long long m = static_cast<long long>(denominator);
  const long long g = std::gcd(n, m);
  return std::to_wstring(n / g) + L"/" + std::to_wstring(m / g);
}

// Whole and fraction of a count in 1/denominator steps: "3 1/2", "3", "1/2" or "0".
std::wstring mixedText(double whole, double numerator, double denominator, bool inputForm, bool keepZeroWhole)
{
  if (numerator <= 0)
    return wholeText(whole);
  const std::wstring fraction = fractionText(numerator, denominator);
  // A zero whole part is kept for inches that follow feet, as in 1'-0 1/2", where the fraction
  // alone would run into the feet.
  if (whole <= 0 && !keepZeroWhole)
    return fraction;
  return wholeText(whole) + (inputForm ? L"-" : L" ") + fraction;
}

// Feet and inches with the choice of zero parts that DIMZIN's low bits make.
std::wstring feetAndInches(double feet, const std::wstring& inches, bool zeroInches, int dimzin, bool inputForm)
{
  // Zero inches are shown whenever the feet are hidden, so the result is never empty: zero gives
  // 0" in form 0 and 0'-0" in form 1. Five feet give 5' in form 0 but 5'-0" in form 3.
  const int form = dimzin & 3;
  const bool showFeet = feet > 0 || form == KaUnitsFormatter::kIncludeZeroFeetAndInches ||
                        form == KaUnitsFormatter::kIncludeZeroFeet;
  const bool showInches = !zeroInches || !showFeet || form == KaUnitsFormatter::kIncludeZeroFeetAndInches ||
                          form == KaUnitsFormatter::kIncludeZeroInches;
  std::wstring text;
  if (showFeet)
    text = wholeText(feet) + L"'";
  if (showFeet && showInches && !inputForm)
    text += L"-";
  if (showInches)
    text += inches + L"\"";
  return text;
}

struct Split
{
  double feet;
  double rest; // steps below a foot
};

// The whole count is rounded beforehand, so 11.999 inches at two places is 1200 steps at 1200 per
// foot, that is 1 foot and 0 inches. The two corrections keep rest from 0 to below stepsPerFoot
// when the division is inexact for very large counts.
Split splitFeet(double steps, double stepsPerFoot)
{
  double feet = std::floor(steps / stepsPerFoot);
  double rest = steps - feet * stepsPerFoot;
  if (rest < 0)
    rest = 0;
  if (rest >= stepsPerFoot)
  {
    feet += 1;
    rest = 0;
  }
  return {feet, rest};
}

// Takes a magnitude and a precision already clamped to 0..8, since 1 << precision and the small
// buffer depend on it. The caller adds the sign and consults roundsToZero for that.
std::wstring formatLength(double a, int units, int precision, int dimzin, bool inputForm, const wchar_t* decSep,
                          const wchar_t* thousandsSep, bool& roundsToZero)
{
  const bool leading = (dimzin & KaUnitsFormatter::kSuppressLeadingZeros) != 0;
  const bool trailing = (dimzin & KaUnitsFormatter::kSuppressTrailingZeros) != 0;
  // Counting steps of a fraction or a foot would overflow; such a length reads best as a power of ten.
  if (a > 1e300 && (units == KaUnitsFormatter::kEngineering || units == KaUnitsFormatter::kArchitectural ||
                    units == KaUnitsFormatter::kFractional))
    units = KaUnitsFormatter::kScientific;
  switch (units)
  {
  case KaUnitsFormatter::kScientific:
  {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", precision, a);
    std::string s(buf);
    const std::size_t e = s.find('E');
    const std::size_t dot = s.find('.');
    Digits mantissa;
    // Without decimals there is no point and the whole part ends at the E. Zeros are stripped from
    // the mantissa only, so 1.50E+03 becomes 1.5E+03.
    mantissa.whole.assign(s.begin(), s.begin() + static_cast<long>(dot == std::string::npos ? e : dot));
    if (dot != std::string::npos)
      mantissa.fraction.assign(s.begin() + static_cast<long>(dot) + 1, s.begin() + static_cast<long>(e));
    roundsToZero = mantissa.isZero();
    suppressZeros(mantissa, false, trailing);
    return joinDigits(mantissa, decSep) + std::wstring(s.begin() + static_cast<long>(e), s.end());
  }
  case KaUnitsFormatter::kEngineering:
  {
    // 18.5 at one place is 185 steps; at 120 per foot that leaves 1 foot and 65 steps, shown as
    // 1'-6.5".
    const double scale = power10(precision);
    const Split split = splitFeet(roundSteps(a * scale), 12.0 * scale);
    roundsToZero = split.feet == 0 && split.rest == 0;
    Digits inches = digitsOfSteps(split.rest, precision);
    suppressZeros(inches, leading, trailing);
    return feetAndInches(split.feet, joinDigits(inches, decSep), split.rest == 0, dimzin, inputForm);
  }
  case KaUnitsFormatter::kArchitectural:
  {
    // 18.5 at precision 4 is 296 sixteenths; at 192 per foot that leaves 1 foot and 104, which is
    // 6 whole inches and 8/16, shown as 1'-6 1/2".
    const double denominator = static_cast<double>(1 << precision);
    const Split split = splitFeet(roundSteps(a * denominator), 12.0 * denominator);
    roundsToZero = split.feet == 0 && split.rest == 0;
    const double whole = std::floor(split.rest / denominator);
    const double numerator = split.rest - whole * denominator;
    const int form = dimzin & 3;
    // This must agree with showFeet in feetAndInches, or a zero inch would be kept without feet
    // before it or dropped after them.
    const bool feetShown = split.feet > 0 || form == KaUnitsFormatter::kIncludeZeroFeetAndInches ||
                           form == KaUnitsFormatter::kIncludeZeroFeet;
    return feetAndInches(split.feet, mixedText(whole, numerator, denominator, inputForm, feetShown),
                         split.rest == 0, dimzin, inputForm);
  }
  case KaUnitsFormatter::kFractional:
  {
    const double denominator = static_cast<double>(1 << precision);
    const double steps = roundSteps(a * denominator);
    roundsToZero = steps == 0;
    const double whole = std::floor(steps / denominator);
    return mixedText(whole, steps - whole * denominator, denominator, inputForm, false);
  }
  default:
  {
    // Decimal, desktop and unknown units end here, and this is the one branch that uses
    // thousandsSep.
    Digits d = fixedDigits(a, precision);
    roundsToZero = d.isZero();
    suppressZeros(d, leading, trailing);
    return joinDigits(d, decSep, thousandsSep);
  }
  }
}

std::wstring nonFinite(double value)
{
  // NaN is tested first because it compares false with zero and would otherwise come out as "Inf".
  return std::isnan(value) ? L"NaN" : (value < 0 ? L"-Inf" : L"Inf");
}

// Degrees-minutes-seconds: the number of smallest steps and their size by precision.
struct DmsSteps
{
  double perDegree;
  int level; // 0 degrees, 1 minutes, 2 seconds
  int secondDecimals;
};

// Expects a precision in 0..8. Precision 6, for example, gives 360000 steps per degree and two
// decimals of a second.
DmsSteps dmsSteps(int precision)
{
  if (precision == 0)
    return {1.0, 0, 0};
  if (precision <= 2)
    return {60.0, 1, 0};
  if (precision <= 4)
    return {3600.0, 2, 0};
  return {3600.0 * power10(precision - 4), 2, precision - 4};
}

std::wstring dmsText(double steps, const DmsSteps& unit, bool trailing, const wchar_t* decSep)
{
  // 45.5 degrees at precision 4 is 163800 steps: 45 degrees leave 1800, and at 60 steps per minute
  // that is 30 minutes and no seconds, giving 45d30'0".
  const double degrees = std::floor(steps / unit.perDegree);
  double rest = steps - degrees * unit.perDegree;
  std::wstring text = wholeText(degrees) + L"d";
  if (unit.level == 0)
    return text;
  const double perMinute = unit.perDegree / 60.0;
  const double minutes = std::floor(rest / perMinute);
  rest -= minutes * perMinute;
  text += wholeText(minutes) + L"'";
  if (unit.level == 1)
    return text;
  Digits seconds = digitsOfSteps(rest, unit.secondDecimals);
  suppressZeros(seconds, false, trailing);
  return text + joinDigits(seconds, decSep) + L"\"";
}

// A reader over a text that never goes past its end.
class Reader
{
public:
  // The reader keeps a reference, so the string has to outlive it.
  explicit Reader(const std::wstring& s) : m_s(s) {}

  bool atEnd() const { return m_i >= m_s.size(); }
  // A position past the end reads as a null character, which matches no digit, sign or point, so
  // number can look ahead without checking the length.
  wchar_t peek(std::size_t k = 0) const { return m_i + k < m_s.size() ? m_s[m_i + k] : L'\0'; }
  std::size_t pos() const { return m_i; }
  void seek(std::size_t i) { m_i = i; }
  void skipSpaces()
  {
    while (!atEnd() && std::iswspace(m_s[m_i]))
      ++m_i;
  }
  bool eat(wchar_t c)
  {
    if (atEnd() || m_s[m_i] != c)
      return false;
    ++m_i;
    return true;
  }
  // Only the character from the text is converted, so the argument must be a capital.
  bool eatLetter(wchar_t upper)
  {
    if (atEnd() || static_cast<wchar_t>(std::towupper(m_s[m_i])) != upper)
      return false;
    ++m_i;
    return true;
  }
  // An optional "+" or "-"; true for "-".
  bool eatSign()
  {
    if (eat(L'-'))
      return true;
    eat(L'+');
    return false;
  }
  // Digits with an optional decimal part and exponent; no sign.
  bool number(double& value, bool* pWhole = nullptr)
  {
    const std::size_t start = m_i;
    std::size_t digits = skipDigits();
    bool whole = true;
    if (peek() == L'.')
    {
      ++m_i;
      digits += skipDigits();
      whole = false;
    }
    // ".5" and "5." are numbers but a lone "." is not. The position goes back so that the caller
    // can try something else.
    if (digits == 0)
    {
      m_i = start;
      return false;
    }
    const wchar_t e = peek();
    // The exponent is taken only when a digit follows the e, directly or after a sign. In "N30dE"
    // or "30E" the E therefore stays unread.
    if ((e == L'e' || e == L'E') &&
        (isDigit(peek(1)) || ((peek(1) == L'+' || peek(1) == L'-') && isDigit(peek(2)))))
    {
      m_i += isDigit(peek(1)) ? 1 : 2;
      skipDigits();
      whole = false;
    }
    // A number too large for a double becomes infinity here; the public methods refuse it through
    // their finiteness or range tests.
    value = std::wcstod(m_s.substr(start, m_i - start).c_str(), nullptr);
    if (pWhole)
      *pWhole = whole;
    return true;
  }
  bool integer(double& value)
  {
    const std::size_t start = m_i;
    if (skipDigits() == 0)
      return false;
    value = std::wcstod(m_s.substr(start, m_i - start).c_str(), nullptr);
    return true;
  }

  // A number, a fraction "1/2", or a whole number and a fraction "3 1/2" or "3-1/2".
  bool quantity(double& value)
  {
    bool whole = false;
    if (!number(value, &whole))
      return false;
    if (!whole)
      return true;
    double numerator = 0;
    double denominator = 0;
    if (eat(L'/'))
    {
      if (!integer(denominator) || denominator == 0)
        return false;
      value /= denominator;
      return true;
    }
    // The separator and fraction are read on trial: "3-1/2" gives 3 + 1/2 = 3.5. If no complete
    // fraction follows, the position returns to just after the whole number and the caller sees
    // the spaces or dash again.
    const std::size_t afterWhole = m_i;
    skipSpaces();
    eat(L'-');
    skipSpaces();
    if (m_i > afterWhole && integer(numerator) && eat(L'/') && integer(denominator) && denominator != 0)
      value += numerator / denominator;
    else
      m_i = afterWhole;
    return true;
  }

private:
  static bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
  std::size_t skipDigits()
  {
    const std::size_t start = m_i;
    while (isDigit(peek()))
      ++m_i;
    return m_i - start;
  }

  const std::wstring& m_s;
  std::size_t m_i = 0;
};

[[noreturn]] void notA(const KaString& text, const wchar_t* what)
{
  throw KaError(eInvalidInput, L"\"" + text + L"\" is not " + what);
}

// Degrees, optionally with "d" (or the degree sign), minutes "'" and seconds "\"".
bool readDegrees(Reader& r, double& degrees, bool& hadUnit)
{
  // False means that the number is missing or that minutes or seconds reach 60. Without a degree
  // mark hadUnit is false and the caller decides on the unit.
  if (!r.number(degrees))
    return false;
  hadUnit = r.eatLetter(L'D') || r.eat(L'\u00B0');
  if (!hadUnit)
    return true;
  // mark is the end of the last complete part. A number without its closing mark is given back by
  // seek, and the caller meets it as leftover text. 45d30'36" is 45 + 0.5 + 0.01 = 45.51.
  std::size_t mark = r.pos();
  double minutes = 0;
  if (r.number(minutes) && r.eat(L'\''))
  {
    if (minutes >= 60)
      return false;
    degrees += minutes / 60.0;
    mark = r.pos();
    double seconds = 0;
    if (r.number(seconds) && r.eat(L'"'))
    {
      if (seconds >= 60)
        return false;
      degrees += seconds / 3600.0;
      return true;
    }
  }
  r.seek(mark);
  return true;
}

bool onlySpacesLeft(Reader& r)
{
  r.skipSpaces();
  return r.atEnd();
}

// Surveyor's bearings: "N 45d E", "S30dW", and the four points alone. Angles in degrees.
bool readBearing(Reader& r, double& degrees)
{
  // Results run counterclockwise from east: E is 0, N 90, W 180 and S 270.
  const bool west = r.eatLetter(L'W');
  if (west || r.eatLetter(L'E'))
  {
    degrees = west ? 180.0 : 0.0;
    return onlySpacesLeft(r);
  }
  const bool north = r.eatLetter(L'N');
  if (!north && !r.eatLetter(L'S'))
    return false;
  // This test also skips the spaces after the letter. readDegrees skips none itself, so "N 45d E"
  // depends on it.
  if (onlySpacesLeft(r))
  {
    degrees = north ? 90.0 : 270.0;
    return true;
  }
  double bearing = 0;
  bool hadUnit = false;
  if (!readDegrees(r, bearing, hadUnit) || bearing > 90.0)
    return false;
  r.skipSpaces();
  const bool east = r.eatLetter(L'E');
  if (!east && !r.eatLetter(L'W'))
    return false;
  if (!onlySpacesLeft(r))
    return false;
  // A bearing turns from north or south toward east or west: N 30d E is 90 - 30 = 60 and S 30d W
  // is 270 - 30 = 240.
  if (north)
    degrees = east ? 90.0 - bearing : 90.0 + bearing;
  else
    degrees = east ? 270.0 + bearing : 270.0 - bearing;
  return true;
}

bool isBearingStart(wchar_t c)
{
  c = static_cast<wchar_t>(std::towupper(c));
  return c == L'N' || c == L'S' || c == L'E' || c == L'W';
}
} // namespace

KaString KaUnitsFormatter::formatL(double value, int units, int precision, int dimzin, int unitMode,
                                   const wchar_t* decSep, const wchar_t* thousandsSep, bool noNegativeZero)
{
  if (!std::isfinite(value))
    return KaString(nonFinite(value));
  bool roundsToZero = false;
  std::wstring text = formatLength(std::fabs(value), units, clampPrecision(precision), dimzin, (unitMode & 1) != 0,
                                   decSep, thousandsSep, roundsToZero);
  // signbit also sees a negative zero and values that round to it: -0.001 at two places is
  // "-0.00", or "0.00" with noNegativeZero.
  if (std::signbit(value) && !(roundsToZero && noNegativeZero))
    text.insert(0, 1, L'-');
  return KaString(std::move(text));
}

KaString KaUnitsFormatter::formatA(double value, int units, int precision, int dimazin, int unitMode,
                                   const wchar_t* decSep)
{
  if (!std::isfinite(value))
    return KaString(nonFinite(value));
  precision = clampPrecision(precision);
  const bool leading = (dimazin & kAngSuppressLeadingZeros) != 0;
  const bool trailing = (dimazin & kAngSuppressTrailingZeros) != 0;
  // fmod keeps the sign of its input, so a negative remainder is raised by a full turn: -90
  // degrees becomes 270.
  double turn = std::fmod(value, kTwoPi);
  if (turn < 0)
    turn += kTwoPi;

  // A decimal in [0, full) at the precision; a value that rounds up to a full turn is 0.
  auto decimal = [&](double x, double full, const wchar_t* suffix) {
    const double scale = power10(precision);
    double steps = roundSteps(x * scale);
    if (steps >= roundSteps(full * scale))
      steps = 0;
    Digits d = digitsOfSteps(steps, precision);
    suppressZeros(d, leading, trailing);
    return KaString(joinDigits(d, decSep) + suffix);
  };
  const double degrees = turn * 180.0 / kPi;
  switch (units)
  {
  case kDegMinSec:
  {
    const DmsSteps unit = dmsSteps(precision);
    double steps = roundSteps(degrees * unit.perDegree);
    // Tested after rounding, because 359.9999 degrees at precision 0 becomes 360 steps and has to
    // show as 0d.
    if (steps >= 360.0 * unit.perDegree)
      steps = 0;
    return KaString(dmsText(steps, unit, trailing, decSep));
  }
  case kGrads:
    return decimal(turn * 200.0 / kPi, 400.0, L"g");
  case kRadians:
    return decimal(turn, kTwoPi, L"r");
  case kSurveyors:
  {
    // The reverse of readBearing: 240 degrees gives 270 - 240 = 30, west and below the line, so it
    // reads S 30d W.
    const bool upper = degrees <= 180.0; // north of the east-west line
    double bearing = 0;
    bool east = true;
    if (degrees <= 90.0)
      bearing = 90.0 - degrees, east = true;
    else if (degrees <= 180.0)
      bearing = degrees - 90.0, east = false;
    else if (degrees <= 270.0)
      bearing = 270.0 - degrees, east = false;
    else
      bearing = degrees - 270.0, east = true;
    const DmsSteps unit = dmsSteps(precision);
    const double steps = roundSteps(bearing * unit.perDegree);
    // A bearing that rounds to 0 is plain north or south and one that rounds to 90 is plain east
    // or west. Each is written as its letter alone, which readBearing accepts.
    if (steps == 0)
      return KaString(upper ? L"N" : L"S");
    if (steps >= 90.0 * unit.perDegree)
      return KaString(east ? L"E" : L"W");
    const wchar_t* gap = (unitMode & 1) ? L"" : L" ";
    return KaString(std::wstring(upper ? L"N" : L"S") + gap + dmsText(steps, unit, trailing, decSep) + gap +
                    (east ? L"E" : L"W"));
  }
  default:
    return decimal(degrees, 360.0, L"");
  }
}

double KaUnitsFormatter::unformatL(const KaString& text)
{
  Reader r(text.str());
  r.skipSpaces();
  // The sign covers the whole length: -1'6" is -(12 + 6) = -18.
  const bool negative = r.eatSign();
  double first = 0;
  if (!r.quantity(first))
    notA(text, L"a length");
  r.skipSpaces();
  double total = first;
  if (r.eat(L'\''))
  {
    total = first * 12.0;
    r.skipSpaces();
    // A dash after the feet joins the parts and is no minus, but inches must follow it: 1'-6 1/2"
    // is 18.5 and 1' is 12, while 1'- is refused.
    const bool dash = r.eat(L'-');
    r.skipSpaces();
    if (!r.atEnd())
    {
      double inches = 0;
      if (!r.quantity(inches))
        notA(text, L"a length");
      r.skipSpaces();
      r.eat(L'"');
      total += inches;
    }
    else if (dash)
      notA(text, L"a length");
  }
  else
    r.eat(L'"');
  if (!onlySpacesLeft(r) || !std::isfinite(total))
    notA(text, L"a length");
  return negative ? -total : total;
}

double KaUnitsFormatter::unformatA_unnorm(const KaString& text, bool plainIsRadians)
{
  Reader r(text.str());
  r.skipSpaces();
  double result = 0;
  // Bearings are recognised before a sign is read, so they cannot carry one.
  if (isBearingStart(r.peek()))
  {
    double degrees = 0;
    if (!readBearing(r, degrees))
      notA(text, L"an angle");
    return degrees * kPi / 180.0;
  }
  const bool negative = r.eatSign();
  double degrees = 0;
  bool hadUnit = false;
  if (!readDegrees(r, degrees, hadUnit))
    notA(text, L"an angle");
  // A degree mark settles the unit, otherwise a g or r after the number does. plainIsRadians
  // counts only when none of these is present. 50g is 50 * pi / 200, a quarter of pi.
  if (hadUnit)
    result = degrees * kPi / 180.0;
  else if (r.eatLetter(L'G'))
    result = degrees * kPi / 200.0;
  else if (r.eatLetter(L'R'))
    result = degrees;
  else
    result = plainIsRadians ? degrees : degrees * kPi / 180.0;
  if (!onlySpacesLeft(r) || !std::isfinite(result))
    notA(text, L"an angle");
  return negative ? -result : result;
}

double KaUnitsFormatter::unformatA(const KaString& text, bool plainIsRadians)
{
  double value = std::fmod(unformatA_unnorm(text, plainIsRadians), kTwoPi);
  if (value < 0)
    value += kTwoPi;
  // Adding a full turn to a tiny negative remainder can round to the full turn itself, which lies
  // outside the half-open range.
  return value >= kTwoPi ? 0.0 : value;
}

KaString KaUnitsFormatter::formatLineWeight(int lineWeight, bool millimetres)
{
  switch (lineWeight)
  {
  case kLnWtByLayer:
    return KaString(L"ByLayer");
  case kLnWtByBlock:
    return KaString(L"ByBlock");
  case kLnWtByLwDefault:
    return KaString(L"Default");
  default:
    break;
  }
  // The named values have returned above, so a negative number left here is an error. Any whole
  // number from 0 to 211 passes.
  if (lineWeight < 0 || lineWeight > kLnWtMax)
  {
    KaString detail;
    detail.format(L"%d is not a lineweight", lineWeight);
    throw KaError(eInvalidInput, detail);
  }
  KaString text;
  // The value is in hundredths of a millimetre, 2540 to the inch: 25 gives 0.25 mm or 0.010".
  if (millimetres)
    text.format(L"%.2f mm", lineWeight / 100.0);
  else
    text.format(L"%.3f\"", lineWeight / 2540.0);
  return text;
}

int KaUnitsFormatter::unformatLineWeight(const KaString& text, bool millimetres)
{
  KaString word = text;
  // Names are compared on a trimmed copy in capitals, while numbers are read from the original
  // text. For a blank text the first erase empties the copy, and the second starts at npos + 1,
  // which is 0.
  word.str().erase(0, word.str().find_first_not_of(L" \t\r\n"));
  word.str().erase(word.str().find_last_not_of(L" \t\r\n") + 1);
  word.makeUpper();
  if (word == L"BYLAYER")
    return kLnWtByLayer;
  if (word == L"BYBLOCK")
    return kLnWtByBlock;
  if (word == L"DEFAULT")
    return kLnWtByLwDefault;
  Reader r(text.str());
  r.skipSpaces();
  double width = 0;
  if (!r.number(width))
    notA(text, L"a lineweight");
  r.skipSpaces();
  // A unit written in the text overrides the parameter.
  bool inMillimetres = millimetres;
  if (r.eatLetter(L'M'))
  {
    if (!r.eatLetter(L'M'))
      notA(text, L"a lineweight");
    inMillimetres = true;
  }
  else if (r.eat(L'"'))
    inMillimetres = false;
  else if (r.eatLetter(L'I'))
  {
    if (!r.eatLetter(L'N'))
      notA(text, L"a lineweight");
    inMillimetres = false;
  }
  if (!onlySpacesLeft(r))
    notA(text, L"a lineweight");
  // 0.010" is 0.010 * 25.4 * 100 = 25.4 and rounds to 25, so the inch text for 25 reads back as
  // 25.
  const double hundredths = std::round((inMillimetres ? width : width * 25.4) * 100.0);
  // The range is tested before the cast, because converting a double that does not fit an int is
  // undefined.
  if (!(hundredths >= 0 && hundredths <= static_cast<double>(kLnWtMax)))
    throw KaError(eOutOfRange, L"\"" + text + L"\" is wider than 2.11 mm");
  return static_cast<int>(hundredths);
}
