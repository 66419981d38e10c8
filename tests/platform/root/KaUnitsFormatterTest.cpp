/*
 * Checks the text forms of lengths, angles and line weights in both directions, mostly from tables
 * of value and expected text. Formatting rows fix the exact output for a unit, precision and
 * zero-suppression setting; reading rows fix the number got from a text, or the error code of a
 * refusal. Round trips then join the two directions, and a last sweep feeds very many short texts
 * to the readers to show that nothing but a KaError with an expected code comes out. The small
 * helper for splitting lists and reading integers is tested at the end.
 */
#include "KaError.h"
#include "KaUnitsFormatter.h"
#include "KaUnitsFormatterTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
using UF = KaUnitsFormatter;
constexpr double kPi = 3.14159265358979323846;

double deg(double d)
{
  return d * kPi / 180.0;
}

// Turns the outcome of a call into a value that can be compared. Only KaError is caught, so an
// exception of another type escapes and fails the test.
KaResult resultOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const KaError& e)
  {
    return e.code();
  }
  return eOk;
}

std::string utf8(const KaString& s)
{
  return s.toUtf8();
}

struct LengthCase
{
  double value;
  // A number that names no unit is treated as decimal: the row with 99 expects 15.50.
  int units;
  // Decimal places for decimal, scientific and engineering output, but a power of two for
  // fractions: 4 means sixteenths and 2 means quarters. A negative precision acts like 0, so 3.7
  // gives "4".
  int precision;
  // Bit 4 drops the zero before the decimal point and bit 8 drops trailing zeros. The low two bits
  // rule feet and inches: 0 drops zero feet and zero inches, 1 keeps both, 2 keeps only zero feet,
  // 3 keeps only zero inches.
  int dimzin;
  // With 1 the hyphen moves from between feet and inches to before the fraction: 1'-3 1/2" becomes
  // 1'3-1/2".
  int unitMode;
  const wchar_t* text;
};

// clang-format off
const LengthCase kLengths[] = {
    // decimal: precision, rounding half away from zero as written, carries, zero suppression
    {15.5, UF::kDecimal, 4, 0, 0, L"15.5000"},
    {0.5, UF::kDecimal, 4, 4, 0, L".5000"},
    {0.5, UF::kDecimal, 4, 8, 0, L"0.5"},
    {0.5, UF::kDecimal, 4, 12, 0, L".5"},
    {15.0, UF::kDecimal, 4, 8, 0, L"15"},
    {0.0, UF::kDecimal, 4, 12, 0, L"0"},
    {0.0, UF::kDecimal, 4, 4, 0, L".0000"},
    {2.675, UF::kDecimal, 2, 0, 0, L"2.68"},
    {-2.675, UF::kDecimal, 2, 0, 0, L"-2.68"},
    {0.00005, UF::kDecimal, 4, 0, 0, L"0.0001"},
    {9.99995, UF::kDecimal, 4, 0, 0, L"10.0000"},
    {1.23456789, UF::kDecimal, 12, 0, 0, L"1.23456789"},
    {3.7, UF::kDecimal, -1, 0, 0, L"4"},
    {-0.00001, UF::kDecimal, 4, 0, 0, L"-0.0000"},
    {15.5, UF::kWindowsDesktop, 4, 0, 0, L"15.5000"},
    {15.5, 99, 2, 0, 0, L"15.50"},
    {1e20, UF::kDecimal, 2, 0, 0, L"100000000000000000000.00"},
    // scientific
    {15.5, UF::kScientific, 4, 0, 0, L"1.5500E+01"},
    {15.5, UF::kScientific, 4, 8, 0, L"1.55E+01"},
    {0.0, UF::kScientific, 2, 0, 0, L"0.00E+00"},
    {-0.00123, UF::kScientific, 2, 0, 0, L"-1.23E-03"},
    {99.996, UF::kScientific, 2, 0, 0, L"1.00E+02"},
    // engineering: feet and decimal inches
    {15.5, UF::kEngineering, 4, 0, 0, L"1'-3.5000\""},
    {15.5, UF::kEngineering, 4, 0, 1, L"1'3.5000\""},
    {15.5, UF::kEngineering, 4, 8, 0, L"1'-3.5\""},
    {24.0, UF::kEngineering, 2, 0, 0, L"2'"},
    {24.0, UF::kEngineering, 2, 1, 0, L"2'-0.00\""},
    {6.0, UF::kEngineering, 2, 0, 0, L"6.00\""},
    {6.0, UF::kEngineering, 2, 2, 0, L"0'-6.00\""},
    {0.5, UF::kEngineering, 2, 12, 0, L".5\""},
    {11.999, UF::kEngineering, 2, 0, 0, L"1'"},
    {-15.5, UF::kEngineering, 1, 0, 0, L"-1'-3.5\""},
    // architectural: feet and fractional inches
    {15.5, UF::kArchitectural, 4, 0, 0, L"1'-3 1/2\""},
    {15.5, UF::kArchitectural, 4, 0, 1, L"1'3-1/2\""},
    {24.0, UF::kArchitectural, 4, 0, 0, L"2'"},
    {24.0, UF::kArchitectural, 4, 1, 0, L"2'-0\""},
    {24.0, UF::kArchitectural, 4, 3, 0, L"2'-0\""},
    {6.0, UF::kArchitectural, 4, 0, 0, L"6\""},
    {6.0, UF::kArchitectural, 4, 2, 0, L"0'-6\""},
    {6.0, UF::kArchitectural, 4, 3, 0, L"6\""},
    {0.5, UF::kArchitectural, 4, 0, 0, L"1/2\""},
    {12.5, UF::kArchitectural, 4, 0, 0, L"1'-0 1/2\""},
    {0.0, UF::kArchitectural, 4, 0, 0, L"0\""},
    {0.0, UF::kArchitectural, 4, 2, 0, L"0'"},
    {0.0, UF::kArchitectural, 4, 1, 0, L"0'-0\""},
    {15.3, UF::kArchitectural, 2, 0, 0, L"1'-3 1/4\""},
    {11.97, UF::kArchitectural, 4, 0, 0, L"1'"},
    {-15.5, UF::kArchitectural, 4, 0, 0, L"-1'-3 1/2\""},
    {15.75, UF::kArchitectural, 0, 0, 0, L"1'-4\""},
    {0.0625, UF::kArchitectural, 4, 0, 0, L"1/16\""},
    {0.375, UF::kArchitectural, 8, 0, 0, L"3/8\""},
    // fractional
    {15.5, UF::kFractional, 4, 0, 0, L"15 1/2"},
    {15.5, UF::kFractional, 4, 0, 1, L"15-1/2"},
    {0.25, UF::kFractional, 4, 0, 0, L"1/4"},
    {0.0, UF::kFractional, 4, 0, 0, L"0"},
    {-2.75, UF::kFractional, 2, 0, 0, L"-2 3/4"},
    {3.0, UF::kFractional, 4, 0, 0, L"3"},
    {2.99, UF::kFractional, 4, 0, 0, L"3"},
    // beyond what feet or fractions can count
    {1e305, UF::kArchitectural, 2, 0, 0, L"1.00E+305"},
    {-1.7976931348623157e308, UF::kFractional, 2, 0, 0, L"-1.80E+308"},
    {1.7976931348623157e308, UF::kEngineering, 8, 0, 0, L"1.79769313E+308"},
};
// clang-format on

TEST(KaUnitsFormatter, FormatsLengths)
{
  // Rounding comes before the split into feet and inches. With precision 4, 11.97 is 191.52
  // sixteenths, rounds to 192 and so becomes 1', not 12". With precision 2, 15.3 leaves 3.3
  // inches, which is 13.2 quarters, rounds to 13 and gives 3 1/4. Values too large to count in
  // feet or fractions fall back to scientific form.
  for (const LengthCase& c : kLengths)
    EXPECT_EQ(utf8(UF::formatL(c.value, c.units, c.precision, c.dimzin, c.unitMode)), utf8(c.text))
        << c.value << " units " << c.units << " precision " << c.precision << " dimzin " << c.dimzin;
}

TEST(KaUnitsFormatter, LengthSeparatorsAndNegativeZero)
{
  // The last text arguments are the decimal separator and the thousands separator; null for the
  // first means a point.
  EXPECT_EQ(UF::formatL(1234567.5, UF::kDecimal, 1, 0, 0, nullptr, L","), L"1,234,567.5");
  EXPECT_EQ(UF::formatL(-1234567.5, UF::kDecimal, 1, 0, 0, L",", L"."), L"-1.234.567,5");
  EXPECT_EQ(UF::formatL(123.0, UF::kDecimal, 0, 0, 0, nullptr, L","), L"123");
  EXPECT_EQ(UF::formatL(-0.00001, UF::kDecimal, 4, 0, 0, nullptr, nullptr, true), L"0.0000");
  // The final flag removes the sign only when the rounded result is zero: -0.01 is -0.16
  // sixteenths and rounds to 0, while the -0.1 below keeps its sign.
  EXPECT_EQ(UF::formatL(-0.01, UF::kArchitectural, 4, 0, 0, nullptr, nullptr, true), L"0\"");
  EXPECT_EQ(UF::formatL(-0.1, UF::kDecimal, 4, 0, 0, nullptr, nullptr, true), L"-0.1000");
  // Values that are not finite become words whatever the unit, without foot or inch marks.
  EXPECT_EQ(UF::formatL(std::nan(""), UF::kDecimal, 4, 0, 0), L"NaN");
  EXPECT_EQ(UF::formatL(-HUGE_VAL, UF::kArchitectural, 4, 0, 0), L"-Inf");
}

struct AngleCase
{
  // In radians for every unit; the rows use deg() to stay readable.
  double value;
  int units;
  // Decimal places for degrees, grads and radians. For degrees, minutes and seconds it chooses the
  // smallest part shown: 0 stops at degrees, 2 at minutes, 4 at whole seconds, and 6 adds two
  // decimals to the seconds.
  int precision;
  // The bits differ from those for lengths: 1 drops the leading zero and 2 the trailing ones.
  int dimazin;
  // With 1 the spaces in a surveyor's bearing are left out: N45dE.
  int unitMode;
  const wchar_t* text;
};

// clang-format off
const AngleCase kAngles[] = {
    {deg(45), UF::kDegrees, 4, 0, 0, L"45.0000"},
    {deg(45), UF::kDegrees, 0, 0, 0, L"45"},
    {deg(45.5), UF::kDegrees, 4, 2, 0, L"45.5"},
    {deg(0.5), UF::kDegrees, 2, 1, 0, L".50"},
    {deg(-90), UF::kDegrees, 0, 0, 0, L"270"},
    {deg(359.99999), UF::kDegrees, 2, 0, 0, L"0.00"},
    {deg(750), UF::kDegrees, 0, 0, 0, L"30"},
    {deg(45.50416666666667), UF::kDegMinSec, 4, 0, 0, L"45d30'15\""},
    {deg(45.50416666666667), UF::kDegMinSec, 0, 0, 0, L"46d"},
    {deg(45.50416666666667), UF::kDegMinSec, 2, 0, 0, L"45d30'"},
    {deg(45.50416666666667), UF::kDegMinSec, 6, 0, 0, L"45d30'15.00\""},
    {deg(45.50416666666667), UF::kDegMinSec, 6, 2, 0, L"45d30'15\""},
    {deg(10.9999), UF::kDegMinSec, 4, 0, 0, L"11d0'0\""},
    {deg(45), UF::kGrads, 4, 0, 0, L"50.0000g"},
    {deg(90), UF::kGrads, 0, 0, 0, L"100g"},
    {1.0, UF::kRadians, 4, 0, 0, L"1.0000r"},
    {0.5, UF::kRadians, 2, 1, 0, L".50r"},
    {-1.0, UF::kRadians, 4, 0, 0, L"5.2832r"},
    {deg(45), UF::kSurveyors, 4, 0, 0, L"N 45d0'0\" E"},
    {deg(45), UF::kSurveyors, 0, 0, 0, L"N 45d E"},
    {deg(45), UF::kSurveyors, 0, 0, 1, L"N45dE"},
    {deg(90), UF::kSurveyors, 4, 0, 0, L"N"},
    {deg(0), UF::kSurveyors, 4, 0, 0, L"E"},
    {deg(180), UF::kSurveyors, 4, 0, 0, L"W"},
    {deg(270), UF::kSurveyors, 4, 0, 0, L"S"},
    {deg(120), UF::kSurveyors, 2, 0, 0, L"N 30d0' W"},
    {deg(200), UF::kSurveyors, 0, 0, 0, L"S 70d W"},
    {deg(300), UF::kSurveyors, 0, 0, 0, L"S 30d E"},
    {deg(89.9999), UF::kSurveyors, 0, 0, 0, L"N"},
    {deg(-45), UF::kSurveyors, 0, 0, 0, L"S 45d E"},
};
// clang-format on

TEST(KaUnitsFormatter, FormatsAngles)
{
  // Angles are brought into one turn, so -90 degrees prints as 270, and a value that rounds up to
  // a full turn prints as 0: 359.99999 with two places is 0.00. Bearings count from north or south
  // towards east or west, so 200 degrees is S 70d W, because 270 - 200 = 70. There too rounding
  // comes first: 89.9999 at precision 0 is plain N.
  for (const AngleCase& c : kAngles)
    EXPECT_EQ(utf8(UF::formatA(c.value, c.units, c.precision, c.dimazin, c.unitMode)), utf8(c.text))
        << c.value << " units " << c.units << " precision " << c.precision;
}

// Shared by the length and angle tables; the value is a length in inches for feet-and-inch texts
// and an angle in radians for the others.
struct ReadCase
{
  const wchar_t* text;
  double value;
};

// clang-format off
const ReadCase kLengthTexts[] = {
    {L"15.5", 15.5}, {L"-3", -3}, {L"+2", 2}, {L".5", 0.5}, {L"1.55E+01", 15.5}, {L"1.5e1", 15},
    {L"  7  ", 7}, {L"1/2", 0.5}, {L"-1/2", -0.5}, {L"15 1/2", 15.5}, {L"15-1/2", 15.5},
    {L"1'", 12}, {L"1'3\"", 15}, {L"1'-3\"", 15}, {L"1'3", 15}, {L"1' 3 1/2\"", 15.5},
    {L"1'-3-1/2\"", 15.5}, {L"1'3-1/2\"", 15.5}, {L"1'3.5\"", 15.5}, {L"3\"", 3}, {L"-1'-6\"", -18},
    {L"1.5'", 18}, {L"0'-0 1/2\"", 0.5}, {L"1 1/2'", 18}, {L"-0", 0},
};
// Refused are, among others, numbers that overflow, a zero denominator, a part given twice, a sign
// or separator with nothing after it, and thousands separators, so grouped output cannot be read
// back.
const wchar_t* const kBadLengths[] = {
    L"", L"  ", L"abc", L"1..2", L"1/0", L"1'2'", L"--1", L"1 2", L"1e", L"1e999", L"1'-", L"12abc",
    L"1/2/3", L"'3", L"\"", L"- 1", L".", L"1,2", L"1/", L"1'3\"4", L"NaN", L"inf",
};
// clang-format on

TEST(KaUnitsFormatter, ReadsLengths)
{
  // The sign covers the whole length: -1'-6" is -(12 + 6) = -18. The inch mark may be left out
  // after feet, so 1'3 is 15, and a fraction may count feet: 1 1/2' is 18.
  for (const ReadCase& c : kLengthTexts)
    EXPECT_DOUBLE_EQ(UF::unformatL(c.text), c.value) << utf8(c.text);
}

TEST(KaUnitsFormatter, RefusesTextThatIsNoLength)
{
  for (const wchar_t* text : kBadLengths)
  {
    try
    {
      UF::unformatL(text);
      // Adds a failure without leaving the test, so the remaining texts are still tried.
      ADD_FAILURE() << "read \"" << utf8(text) << "\"";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput) << utf8(text);
      EXPECT_NE(utf8(e.detail()).find("is not a length"), std::string::npos) << utf8(e.detail());
    }
  }
}

TEST(KaUnitsFormatter, LengthsReadBackInEveryUnit)
{
  // Each value is a whole number of quarters, which eight decimals and 256ths both hold exactly,
  // so the comparison after the round trip needs no allowance for rounding.
  const double values[] = {0.0, 15.5, -15.5, 0.25, 1234.75, -0.5};
  const int units[] = {UF::kScientific, UF::kDecimal, UF::kEngineering, UF::kArchitectural, UF::kFractional};
  for (int u : units)
    for (int unitMode = 0; unitMode < 2; ++unitMode)
      for (double v : values)
      {
        const KaString text = UF::formatL(v, u, 8, 1, unitMode);
        EXPECT_DOUBLE_EQ(UF::unformatL(text), v) << utf8(text);
      }
}

// clang-format off
const ReadCase kAngleTexts[] = {
    {L"45", deg(45)}, {L"-90", deg(-90)}, {L"45d", deg(45)}, {L"45d30'", deg(45.5)},
    {L"45d30'15\"", deg(45.50416666666667)}, {L"45\u00B0", deg(45)}, {L"50g", deg(45)}, {L"0.5r", 0.5},
    {L"1R", 1.0}, {L"N 45d E", deg(45)}, {L"N45dE", deg(45)}, {L"n 45 e", deg(45)}, {L"N 30d W", deg(120)},
    {L"S 70d W", deg(200)}, {L"S 30d E", deg(300)}, {L"N 45d30'15\" E", deg(90 - 45.50416666666667)},
    {L"N", deg(90)}, {L"S", deg(270)}, {L"E", 0.0}, {L"  W  ", deg(180)}, {L"+720", deg(720)},
};
// Minutes and seconds must stay below 60 and need their marks, a bearing starts with N or S and
// turns at most 90 degrees towards E or W, and no space may stand before the unit letter.
const wchar_t* const kBadAngles[] = {
    L"", L"abc", L"45x", L"N 45", L"N 100 E", L"N 45 N", L"45d60'", L"45d30'60\"", L"E 45", L"1e999",
    L"--45", L"45dd", L"45d30", L"N -45 E", L"S E", L"45 g",
};
// clang-format on

TEST(KaUnitsFormatter, ReadsAngles)
{
  // This reader keeps sign and full turns, so -90 stays negative and 720 is two turns. A bearing
  // is measured from its first letter: N 45d30'15" E is 90 minus the angle read.
  for (const ReadCase& c : kAngleTexts)
    EXPECT_NEAR(UF::unformatA_unnorm(c.text, false), c.value, 1e-12) << utf8(c.text);
  // The flag says that a number without a unit is in radians, so 45 comes back unchanged.
  EXPECT_DOUBLE_EQ(UF::unformatA_unnorm(L"45", true), 45.0);
  EXPECT_NEAR(UF::unformatA(L"-90"), deg(270), 1e-12);
  EXPECT_NEAR(UF::unformatA(L"450"), deg(90), 1e-12);
  // The normalising reader brings a full turn to exactly 0, not to two pi.
  EXPECT_EQ(UF::unformatA(L"360"), 0.0);
}

TEST(KaUnitsFormatter, RefusesTextThatIsNoAngle)
{
  for (const wchar_t* text : kBadAngles)
    EXPECT_EQ(resultOf([&] { UF::unformatA_unnorm(text, false); }), eInvalidInput) << utf8(text);
}

TEST(KaUnitsFormatter, AnglesReadBackInEveryUnit)
{
  const double values[] = {deg(0), deg(30), deg(45.5), deg(120), deg(200), deg(300), deg(359)};
  // Steps through the units by number, so the enumerators from kDegrees to kSurveyors must stay
  // consecutive.
  for (int u = UF::kDegrees; u <= UF::kSurveyors; ++u)
    for (int unitMode = 0; unitMode < 2; ++unitMode)
      for (double v : values)
      {
        const KaString text = UF::formatA(v, u, 8, 0, unitMode);
        // The text carries rounded digits and the value passes through degrees or grads, hence a
        // tolerance instead of equality.
        EXPECT_NEAR(UF::unformatA(text, u == UF::kRadians), v, 1e-7) << utf8(text);
      }
}

TEST(KaUnitsFormatter, LineWeights)
{
  // Weights are hundredths of a millimetre, with three negative values standing for names.
  // Anything below -3 or above 211 is refused.
  const std::pair<int, const wchar_t*> formatted[] = {
      {-1, L"ByLayer"}, {-2, L"ByBlock"}, {-3, L"Default"}, {25, L"0.25 mm"}, {0, L"0.00 mm"}, {211, L"2.11 mm"}};
  for (const auto& [weight, text] : formatted)
    EXPECT_EQ(UF::formatLineWeight(weight), text);
  // In inches 0.25 mm is 0.25 / 25.4 = 0.00984, shown with three places as 0.010. Reading that
  // back gives 0.254 mm, which must land on 25 again.
  EXPECT_EQ(UF::formatLineWeight(25, false), L"0.010\"");
  EXPECT_EQ(resultOf([] { UF::formatLineWeight(-4); }), eInvalidInput);
  EXPECT_EQ(resultOf([] { UF::formatLineWeight(212); }), eInvalidInput);

  const std::pair<const wchar_t*, int> read[] = {
      {L"ByLayer", -1}, {L"BYBLOCK", -2}, {L" default ", -3}, {L"0.25", 25}, {L"0.25 mm", 25},
      {L"0.25MM", 25},  {L"0.010\"", 25}, {L"0.01 in", 25},  {L"2.11", 211}, {L"0", 0}};
  for (const auto& [text, weight] : read)
    EXPECT_EQ(UF::unformatLineWeight(text), weight) << utf8(text);
  // With false a bare number is taken as inches; a written unit makes the flag unnecessary.
  EXPECT_EQ(UF::unformatLineWeight(L"0.01", false), 25);
  // Malformed or negative text is invalid input, while a number that is too large is out of range:
  // 3 mm would be 300. Even 1e999 is out of range here, unlike in the length reader.
  const std::pair<const wchar_t*, KaResult> bad[] = {
      {L"abc", eInvalidInput}, {L"-0.25", eInvalidInput}, {L"0.25 cm", eInvalidInput},
      {L"", eInvalidInput},    {L"3", eOutOfRange},       {L"1e999", eOutOfRange}};
  for (const auto& [text, code] : bad)
    EXPECT_EQ(resultOf([&] { UF::unformatLineWeight(text); }), code) << utf8(text);
}

// Every short text over the characters the readers look at: each is read or refused with a KaError.
TEST(KaUnitsFormatter, ReadersRefuseAnyShortTextCleanly)
{
  // Thirty characters, so texts of up to three make 1 + 30 + 900 + 27000 = 27931, each given to
  // four readers. A longer limit multiplies the work by about thirty per character.
  const std::wstring alphabet = L"09.-+/'\" dDgGrRnNsSeEwWmi,:$\u00B0x";
  std::wstring text;
  // Held in a std::function because the lambda calls itself by name, which a plain auto variable
  // does not allow.
  std::function<void(std::size_t)> each = [&](std::size_t depth) {
    const KaString t(text);
    const auto readers = {std::function<void()>([&] { UF::unformatL(t); }),
                          std::function<void()>([&] { UF::unformatA_unnorm(t, false); }),
                          std::function<void()>([&] { UF::unformatLineWeight(t); }),
                          std::function<void()>([&] { KaUnitsFormatterTool::toInt(t, -5, 5); })};
    for (const auto& read : readers)
    {
      const KaResult code = resultOf(read);
      EXPECT_TRUE(code == eOk || code == eInvalidInput || code == eOutOfRange) << utf8(t);
    }
    // Tested after the readers have run, so texts of three characters are read too and only their
    // extension stops.
    if (depth == 3)
      return;
    for (wchar_t c : alphabet)
    {
      text.push_back(c);
      each(depth + 1);
      // All levels share one text, so the character must come off again before the next one is
      // tried.
      text.pop_back();
    }
  };
  each(0);
}

TEST(KaUnitsFormatterTool, Next)
{
  struct Case
  {
    const wchar_t* text;
    const wchar_t* delimiters;
    const wchar_t* head;
    const wchar_t* rest;
  };
  const Case cases[] = {{L"a,b,c", L",", L"a", L"b,c"}, {L"abc", L",", L"abc", L""}, {L",x", L",", L"", L"x"},
                        {L"", L",", L"", L""},          {L"a;b,c", L",;", L"a", L"b,c"}};
  for (const Case& c : cases)
  {
    // A copy, because next() cuts the head and its delimiter off the text it is given. Any one
    // character of the delimiter list ends the head; without one the whole text is the head and
    // the rest is empty.
    KaString text = c.text;
    EXPECT_EQ(KaUnitsFormatterTool::next(text, c.delimiters), c.head) << utf8(c.text);
    EXPECT_EQ(text, c.rest) << utf8(c.text);
  }
}

TEST(KaUnitsFormatterTool, CountOccurences)
{
  const std::pair<const wchar_t*, int> cases[] = {{L"1,2,3", 2}, {L"1,,3", 1}, {L"+1,-2,3", 2}, {L"1,a,3", 1},
                                                  {L"", 0},      {L"RGB", 0},  {L"+-1,2", 0},   {L"1-2,3", 0}};
  // A comma counts only after a whole number with at most one sign: "1,a,3" gives 1 because "a"
  // stands before the second comma, and "1-2,3" gives 0.
  for (const auto& [text, count] : cases)
    EXPECT_EQ(KaUnitsFormatterTool::countOccurences(text, L','), count) << utf8(text);
}

TEST(KaUnitsFormatterTool, ToInt)
{
  EXPECT_EQ(KaUnitsFormatterTool::toInt(L"12", 0, 255), 12);
  EXPECT_EQ(KaUnitsFormatterTool::toInt(L" -5 ", -10, 10), -5);
  EXPECT_EQ(KaUnitsFormatterTool::toInt(L"+7", 0, 10), 7);
  // Text that is no whole number is invalid input; a proper number outside the limits is out of
  // range, even with more digits than an integer can hold.
  const std::pair<const wchar_t*, KaResult> bad[] = {
      {L"", eInvalidInput},   {L"x", eInvalidInput},  {L"1.5", eInvalidInput},
      {L"12a", eInvalidInput}, {L"256", eOutOfRange}, {L"-1", eOutOfRange},
      {L"99999999999999999999", eOutOfRange}};
  for (const auto& [text, code] : bad)
    EXPECT_EQ(resultOf([&] { KaUnitsFormatterTool::toInt(text, 0, 255); }), code) << utf8(text);
}
} // namespace
