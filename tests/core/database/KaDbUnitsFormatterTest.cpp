/*
 * Converts lengths, angles, points and colours to text and back, through the formatter embedded in
 * the fixture's database and through a loose one that has no database. The tests write drawing
 * variables first and then check that the next call on the formatter follows them. The coordinate
 * system test also replaces the static viewport query that the formatter class holds, and puts it
 * back at its end. Two small subclasses near the end record what they are handed, to show which
 * overload a call for user output or selection tracking finally reaches.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbUnitsFormatterImpl.h"
#include "KaResBuf.h"
#include "KaResultOf.h"

#include <cmath>
#include <string>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Angles pass through the formatter in radians, so the tests state them in degrees and convert
// here.
double deg(double d)
{
  return d * kPi / 180.0;
}

// Comparing as narrow UTF-8 strings makes a failed expectation print readable text.
std::string utf8(const KaString& s)
{
  return s.toUtf8();
}

class KaDbUnitsFormatterTest : public KaDatabaseTest
{
protected:
  KaDbDatabaseImpl* header() const { return KaDbDatabaseImpl::getImpl(m_pDb); }
  KaDbUnitsFormatter& formatter() const { return m_pDb->formatter(); }

  // Held by value, so it lives and ends with the fixture and no smart pointer has to own it.
  KaStaticRxObject<KaDbUnitsFormatterImpl> m_loose; // without database
};

TEST_F(KaDbUnitsFormatterTest, DatabaseEmbedsItsFormatter)
{
  auto& impl = static_cast<KaDbUnitsFormatterImpl&>(formatter());
  EXPECT_EQ(impl.database(), m_pDb.get());
  EXPECT_EQ(&m_pDb->formatter(), &formatter());
  EXPECT_EQ(m_loose.database(), nullptr);
  EXPECT_NE(KaDbUnitsFormatter::desc(), nullptr);
  // The implementation class has no descriptor until rxInit is called for it. This expectation
  // also relies on the registration test below undoing its own rxInit.
  EXPECT_EQ(KaDbUnitsFormatterImpl::desc(), nullptr);
  // Through the parent chain the embedded formatter answers as the database formatter class.
  KaSmartPtr<KaDbUnitsFormatter> pCast = KaDbUnitsFormatter::cast(&formatter());
  EXPECT_EQ(pCast.get(), &formatter());
}

TEST_F(KaDbUnitsFormatterTest, PseudoConstructorMakesAFormatterWithoutDatabase)
{
  // The factory works here without a preceding rxInit call in this test, and its result falls back
  // to decimal units with four places.
  KaRxObjectPtr p = KaDbUnitsFormatterImpl::pseudoConstructor();
  auto* pFormatter = static_cast<KaDbUnitsFormatterImpl*>(p.get());
  ASSERT_NE(pFormatter, nullptr);
  EXPECT_EQ(pFormatter->database(), nullptr);
  EXPECT_EQ(pFormatter->formatLinear(2.5), L"2.5000");
}

TEST_F(KaDbUnitsFormatterTest, AHostMayRegisterTheFormatterClass)
{
  KaDbUnitsFormatterImpl::rxInit();
  ASSERT_NE(KaDbUnitsFormatterImpl::desc(), nullptr);
  EXPECT_EQ(KaDbUnitsFormatterImpl::desc()->myParent(), KaDbUnitsFormatter::desc());
  KaRxObjectPtr p = KaDbUnitsFormatterImpl::desc()->create();
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->isA(), KaDbUnitsFormatterImpl::desc());
  EXPECT_EQ(static_cast<KaDbUnitsFormatterImpl*>(p.get())->database(), nullptr);
  // The object goes before its class is unregistered, because its isA() is the very descriptor
  // that rxUninit takes away.
  p = KaRxObjectPtr();
  KaDbUnitsFormatterImpl::rxUninit();
  EXPECT_EQ(KaDbUnitsFormatterImpl::desc(), nullptr);
}

TEST_F(KaDbUnitsFormatterTest, WithoutDatabaseDecimalPrecisionFourAndWholeDegrees)
{
  // At four decimals 0.00004 rounds to zero, and the negative one must lose its sign as well,
  // giving 0.0000 and not -0.0000. 1.23456 rounds up to 1.2346.
  const std::pair<double, const wchar_t*> lengths[] = {
      {2.5, L"2.5000"}, {-2.5, L"-2.5000"}, {0.00004, L"0.0000"}, {-0.00004, L"0.0000"}, {1.23456, L"1.2346"}};
  for (const auto& [value, text] : lengths)
    EXPECT_EQ(utf8(m_loose.formatLinear(value)), utf8(text)) << value;
  EXPECT_EQ(m_loose.formatAngle(deg(45.4)), L"45");
  // Negative angles are brought into one turn before they are written: -90 + 360 = 270.
  EXPECT_EQ(m_loose.formatAngle(deg(-90)), L"270");
  // Reading takes feet and inches even though writing is decimal here: 12 + 3 + 1/2 = 15.5.
  EXPECT_DOUBLE_EQ(m_loose.unformatLinear(L"1'-3 1/2\""), 15.5);
  EXPECT_NEAR(m_loose.unformatAngle(L"100"), deg(100), 1e-12);
  EXPECT_EQ(m_loose.formatPoint(KaGePoint3d(1, 2, 3)), L"1.0000,2.0000,3.0000");
}

TEST_F(KaDbUnitsFormatterTest, LinearAndAngularFormsFollowTheHeader)
{
  header()->setLUNITS(KaUnitsFormatter::kArchitectural);
  header()->setLUPREC(4);
  header()->setAUNITS(KaUnitsFormatter::kSurveyors);
  header()->setAUPREC(0);
  // 15.5 inches are one foot of 12 and 3 1/2 inches over.
  EXPECT_EQ(formatter().formatLinear(15.5), L"1'-3 1/2\"");
  EXPECT_EQ(formatter().formatAngle(deg(45)), L"N 45d E");
  // The coordinates use the linear form. Zero keeps its inch mark as 0", while 24 drops its zero
  // inches and becomes 2'.
  EXPECT_EQ(formatter().formatPoint(KaGePoint3d(15.5, 0, 24)), L"1'-3 1/2\",0\",2'");
}

// The zero suppression of the linear and angular forms is the drawing's DIMZIN and DIMAZIN.
TEST_F(KaDbUnitsFormatterTest, ZeroSuppressionFollowsTheDimensionVariables)
{
  header()->setLUNITS(KaUnitsFormatter::kDecimal);
  header()->setLUPREC(4);
  header()->setAUNITS(KaUnitsFormatter::kDegrees);
  header()->setAUPREC(3);
  // The same two values are formatted before and after the variables change, so the new
  // suppression has to show at the very next call: 0.5000 becomes .5 and 45.500 becomes 45.5.
  EXPECT_EQ(utf8(formatter().formatLinear(0.5)), "0.5000");
  EXPECT_EQ(utf8(formatter().formatAngle(deg(45.5))), "45.500");
  m_pDb->setDimzin(12); // no leading and no trailing zeros
  m_pDb->setDimazin(2); // no trailing zeros
  EXPECT_EQ(utf8(formatter().formatLinear(0.5)), ".5");
  EXPECT_EQ(utf8(formatter().formatAngle(deg(45.5))), "45.5");
}

// One reading: the AUNITS value in force, the text, and the expected angle in radians. As the rows
// show, a bare number counts as degrees under 0 and 1, as grads under 2 and as radians under 3.
struct AngleReadCase
{
  int aunits;
  const wchar_t* text;
  double radians;
};

// A plain number is in the drawing's angular units; a text that names its unit keeps it.
const AngleReadCase kAngleReads[] = {
    {3, L"1", 1.0},
    {3, L"1d", deg(1)},
    {3, L"1 ", 1.0},
    {2, L"100", deg(90)},
    {2, L"100g", deg(90)},
    {2, L"45d30'", deg(45.5)},
    {2, L"N 45d E", deg(45)},
    {2, L"N", deg(90)},
    {0, L"-90", deg(270)},
    {1, L"-90", deg(270)},
    {0, L"720", 0.0},
    {3, L"-1r", 2 * kPi - 1},
    {0, L"0.5r", 0.5},
};

TEST_F(KaDbUnitsFormatterTest, UnformatAngleInTheDrawingsUnits)
{
  for (const AngleReadCase& c : kAngleReads)
  {
    // Set anew for every row, so the order of the table does not matter. Under 2, the text 100 is
    // a quarter turn and gives 90 degrees, yet 45d30' still gives 45.5 degrees.
    header()->setAUNITS(static_cast<KaInt16>(c.aunits));
    const double value = formatter().unformatAngle(c.text);
    EXPECT_NEAR(value, c.radians, 1e-12) << utf8(c.text) << " AUNITS " << c.aunits;
    // Results lie from 0 up to but not including a full turn: -90 reads as 270 degrees, 720 as 0,
    // and -1r as 2pi - 1.
    EXPECT_GE(value, 0.0);
    EXPECT_LT(value, 2 * kPi);
  }
  // A lone N is a valid bearing of 90 degrees, but a word that merely starts with it is refused,
  // and so is empty text.
  EXPECT_EQ(kaResultOf([&] { formatter().unformatAngle(L"north"); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { formatter().unformatAngle(L""); }), eInvalidInput);
  // A negative angle too small to survive a full turn lands on 0, not on 2pi.
  EXPECT_EQ(formatter().unformatAngle(L"-1e-300"), 0.0);
}

TEST_F(KaDbUnitsFormatterTest, UserAngles)
{
  struct Case
  {
    double base;
    bool clockwise;
    double value;
    double user;
  };
  // The user angle is the value less the base, negated when clockwise. In the first row pi - pi/2
  // = pi/2 becomes -pi/2; the result is not wrapped into one turn, so fromUserAngle can restore
  // the value directly.
  const Case cases[] = {{kPi / 2, true, kPi, -kPi / 2}, {kPi / 2, false, kPi, kPi / 2}, {0, false, 1.0, 1.0},
                        {0, true, 1.0, -1.0}};
  for (const Case& c : cases)
  {
    header()->setANGBASE(c.base);
    header()->setANGDIR(c.clockwise);
    EXPECT_DOUBLE_EQ(formatter().toUserAngle(c.value), c.user);
    EXPECT_DOUBLE_EQ(formatter().fromUserAngle(c.user), c.value);
  }
}

TEST_F(KaDbUnitsFormatterTest, UnformatPoint)
{
  // Coordinates left out are 0, one trailing comma is allowed, and empty text is the origin. In
  // 1',6",-1/2 the parts read as 12, 6 and -0.5.
  const std::pair<const wchar_t*, KaGePoint3d> cases[] = {
      {L"5", KaGePoint3d(5, 0, 0)},          {L"1,2,3", KaGePoint3d(1, 2, 3)},
      {L"1,2", KaGePoint3d(1, 2, 0)},        {L"1,2,", KaGePoint3d(1, 2, 0)},
      {L"1',6\",-1/2", KaGePoint3d(12, 6, -0.5)}, {L"", KaGePoint3d(0, 0, 0)}};
  for (const auto& [text, point] : cases)
  {
    const KaGePoint3d p = formatter().unformatPoint(text);
    // Exact comparison works because these coordinates are all exactly representable in binary.
    EXPECT_TRUE(p.x == point.x && p.y == point.y && p.z == point.z) << utf8(text);
  }
  // Refused are a gap between coordinates, text that is no number, a fourth coordinate and a wrong
  // separator.
  const wchar_t* const bad[] = {L"1,,3", L"a,b", L"1,2,3,4", L"1;2"};
  for (const wchar_t* text : bad)
    EXPECT_EQ(kaResultOf([&] { formatter().unformatPoint(text); }), eInvalidInput) << utf8(text);
}

TEST_F(KaDbUnitsFormatterTest, UserCoordinateSystem)
{
  kaDbSetUCSORG(m_pDb, KaGePoint3d(10, 20, 30));
  kaDbSetUCSXDIR(m_pDb, KaGeVector3d(0, 1, 0));
  kaDbSetUCSYDIR(m_pDb, KaGeVector3d(-1, 0, 0));
  KaGeMatrix3d m;
  formatter().UCS2WCS(m);
  // The x axis points along world Y and the y axis along minus world X, so (1,2,3) goes to (10 -
  // 2, 20 + 1, 30 + 3) = (8,21,33).
  const KaGePoint3d world = formatter().fromUCS(KaGePoint3d(1, 2, 3));
  EXPECT_TRUE(world.isEqualTo(KaGePoint3d(8, 21, 33))) << world.x << "," << world.y << "," << world.z;
  const KaGePoint3d back = formatter().toUCS(world);
  EXPECT_TRUE(back.isEqualTo(KaGePoint3d(1, 2, 3)));
  EXPECT_TRUE((m * KaGePoint3d(0, 0, 0)).isEqualTo(KaGePoint3d(10, 20, 30)));

  // In a layout: paper space's coordinate system, or the model's inside a model view (a viewport
  // numbered above 1); without the viewports installed, a layout has no answer.
  header()->setPUCSORG(KaGePoint3d(1, 2, 3));
  // Turning TILEMODE off moves the drawing into a layout. The paper origin (1,2,3) differs from
  // the model's (10,20,30), so each result tells which system was used.
  header()->setTILEMODE(false);
  // The query is static and shared by the formatters, so the old one is saved here and restored on
  // the last line. The checks in between are EXPECTs, which let the test run on to that line after
  // a failure.
  const KaDbUnitsFormatterImpl::ActiveViewportNumber pSaved = KaDbUnitsFormatterImpl::activeViewportNumber();
  struct Case
  {
    const char* what;
    KaDbUnitsFormatterImpl::ActiveViewportNumber query;
    KaGePoint3d origin;
  };
  // A query answering 0 is treated like paper space, whose number is 1; the model's system applies
  // from 2.
  const Case cases[] = {
      {"paper space", [](const KaDbDatabase*) { return 1; }, KaGePoint3d(1, 2, 3)},
      {"no viewport", [](const KaDbDatabase*) { return 0; }, KaGePoint3d(1, 2, 3)},
      {"model view", [](const KaDbDatabase*) { return 2; }, KaGePoint3d(10, 20, 30)},
  };
  for (const Case& c : cases)
  {
    KaDbUnitsFormatterImpl::setActiveViewportNumber(c.query);
    formatter().UCS2WCS(m);
    EXPECT_TRUE((m * KaGePoint3d(0, 0, 0)).isEqualTo(c.origin)) << c.what;
  }
  KaDbUnitsFormatterImpl::setActiveViewportNumber(nullptr);
  EXPECT_EQ(kaResultOf([&] { formatter().UCS2WCS(m); }), eNotImplementedYet);
  KaDbUnitsFormatterImpl::setActiveViewportNumber(pSaved);
}

KaCmColor indexColor(KaUInt16 index)
{
  KaCmColor c;
  c.setColorIndex(index);
  return c;
}

KaCmColor rgb(KaUInt8 r, KaUInt8 g, KaUInt8 b)
{
  KaCmColor c;
  c.setRGB(r, g, b);
  return c;
}

KaCmColor none()
{
  KaCmColor c;
  c.setColorMethod(KaCmEntityColor::kNone);
  return c;
}

TEST_F(KaDbUnitsFormatterTest, FormatColor)
{
  KaCmColor foreground;
  foreground.setColorMethod(KaCmEntityColor::kForeground);
  // Colour methods without a text form, kByPen and kLayerOff here, give an empty string and not an
  // error.
  const std::pair<KaCmColor, const wchar_t*> cases[] = {
      {KaCmColor(KaCmEntityColor::kByLayer), L"BYLAYER"},
      {KaCmColor(KaCmEntityColor::kByBlock), L"BYBLOCK"},
      {rgb(10, 20, 30), L"RGB:10,20,30"},
      {indexColor(3), L"3"},
      {none(), L"NONE"},
      {KaCmColor(KaCmEntityColor::kByPen), L""},
      {KaCmColor(KaCmEntityColor::kLayerOff), L""}};
  for (const auto& [color, text] : cases)
    EXPECT_EQ(utf8(KaDbUnitsFormatter::formatColor(color)), utf8(text));
  EXPECT_EQ(formatter().formatCmColor(rgb(1, 2, 3)), L"RGB:1,2,3");
  // A foreground colour is written as its index number, which is taken from the colour itself.
  EXPECT_EQ(KaDbUnitsFormatter::formatColor(foreground), KaString().format(L"%d", foreground.colorIndex()));
}

TEST_F(KaDbUnitsFormatterTest, UnformatColor)
{
  // The RGB prefix is optional, case does not matter, and surrounding quotes and blanks are
  // ignored. Names stand for indices, such as green for 3, and a dot means the same as none.
  const std::pair<const wchar_t*, KaCmColor> cases[] = {
      {L"rgb:10,20,30", rgb(10, 20, 30)},
      {L"10,20,30", rgb(10, 20, 30)},
      {L"\"ByLayer\"", KaCmColor(KaCmEntityColor::kByLayer)},
      {L"byblock", KaCmColor(KaCmEntityColor::kByBlock)},
      {L"3", indexColor(3)},
      {L"green", indexColor(3)},
      {L"WHITE", indexColor(7)},
      {L"256", indexColor(256)},
      {L".", none()},
      {L"none", none()},
      {L" red ", indexColor(1)}};
  for (const auto& [text, color] : cases)
  {
    const KaCmColor read = KaDbUnitsFormatter::unformatColor(text);
    EXPECT_EQ(read.color(), color.color()) << utf8(text);
  }
  // Text of the wrong shape gives eInvalidInput, while well-formed numbers that are too large give
  // eOutOfRange: 300 exceeds a byte, and 257 is one past the highest index accepted above.
  const std::pair<const wchar_t*, KaResult> bad[] = {
      {L"RGB:1,2", eInvalidInput}, {L"RGB:1,2,3,4", eInvalidInput}, {L"RGB:1,2,x", eInvalidInput},
      {L"RGB:300,0,0", eOutOfRange}, {L"257", eOutOfRange}, {L"purple", eInvalidInput}, {L"", eInvalidInput},
      {L"1,,3", eInvalidInput}};
  for (const auto& [text, code] : bad)
    EXPECT_EQ(kaResultOf([&] { KaDbUnitsFormatter::unformatColor(text); }), code) << utf8(text);
  // A book colour goes to the colour books; without any, their own result comes back.
  EXPECT_NE(kaResultOf([&] { KaDbUnitsFormatter::unformatColor(L"NOBOOK$NOCOLOUR"); }), eOk);

  KaSharedPtr<KaCmColorBase> pColor = formatter().unformatCmColor(L"RGB:4,5,6");
  ASSERT_TRUE(pColor.get() != nullptr);
  EXPECT_EQ(pColor->red(), 4);
  EXPECT_EQ(pColor->blue(), 6);
}

TEST_F(KaDbUnitsFormatterTest, ColoursReadBackAsWritten)
{
  // Limited to colours that have a text of their own: kByPen, for one, is written as an empty
  // string, which unformatColor refuses.
  const KaCmColor colors[] = {KaCmColor(KaCmEntityColor::kByLayer), KaCmColor(KaCmEntityColor::kByBlock),
                              rgb(255, 0, 128), indexColor(1), indexColor(255), none()};
  for (const KaCmColor& c : colors)
    EXPECT_EQ(KaDbUnitsFormatter::unformatColor(KaDbUnitsFormatter::formatColor(c)).color(), c.color())
        << utf8(KaDbUnitsFormatter::formatColor(c));
}

// Short texts over the characters the readers look at: each is read or refused with a KaError.
TEST_F(KaDbUnitsFormatterTest, ReadersRefuseAnyShortTextCleanly)
{
  // These 23 characters make 23 * 23 * 23 = 12167 texts, and each goes through three readers.
  const std::wstring alphabet = L"09.-,:$\"'rgbRGByn dDNE/";
  header()->setAUNITS(KaUnitsFormatter::kGrads);
  for (wchar_t a : alphabet)
    for (wchar_t b : alphabet)
      for (wchar_t c : alphabet)
      {
        const KaString text(std::wstring{a, b, c});
        // The codes are dropped on purpose, since reading and refusing are both allowed outcomes.
        kaResultOf([&] { KaDbUnitsFormatter::unformatColor(text); });
        kaResultOf([&] { formatter().unformatPoint(text); });
        kaResultOf([&] { formatter().unformatAngle(text); });
      }
}

TEST_F(KaDbUnitsFormatterTest, AutoFormatVariable)
{
  struct Case
  {
    KaResBufPtr rb;
    const wchar_t* text;
  };
  // Made ahead of the table because its colour is set on the finished buffer, not passed to newRb.
  KaResBufPtr pColor = KaResBuf::newRb(5011);
  pColor->setColor(rgb(1, 2, 3));
  // The buffer's type code selects the form. The first value does not fit in 32 bits and must not
  // be cut, and -56 must keep its sign. The string under code 1 and the bare 5006 buffer give
  // empty text.
  const Case cases[] = {
      {KaResBuf::newRb(160, KaInt64(-1234567890123LL)), L"-1234567890123"},
      {KaResBuf::newRb(280, KaInt8(-56)), L"-56"},
      {KaResBuf::newRb(290, true), L"ON"},
      {KaResBuf::newRb(290, false), L"OFF"},
      {KaResBuf::newRb(5003, KaInt16(-7)), L"-7"},
      {KaResBuf::newRb(5005, KaString(L"Standard")), L"Standard"},
      {KaResBuf::newRb(5010, KaInt32(70000)), L"70000"},
      {KaResBuf::newRb(1, KaString(L"x")), L""},
      {pColor, L"RGB:1,2,3"},
      {KaResBuf::newRb(5006), L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8(KaAutoFormatVariable(m_pDb, c.rb.get())), utf8(c.text)) << c.rb->restype();
  // A null buffer is answered with empty text as well.
  EXPECT_EQ(KaAutoFormatVariable(m_pDb, nullptr), L"");

  // Lengths and angles without database: decimal units with precision 4, whole degrees.
  EXPECT_EQ(KaAutoFormatVariable(nullptr, KaResBuf::newRb(5001, 2.5).get()), L"2.5000");
  EXPECT_EQ(KaAutoFormatVariable(nullptr, KaResBuf::newRb(5002, KaGePoint2d(1, 2)).get()), L"1.0000,2.0000");
  EXPECT_EQ(KaAutoFormatVariable(nullptr, KaResBuf::newRb(5009, KaGePoint3d(1, 2, 3)).get()),
            L"1.0000,2.0000,3.0000");
  EXPECT_EQ(KaAutoFormatVariable(nullptr, KaResBuf::newRb(5004, deg(90)).get()), L"90");
  EXPECT_EQ(KaAutoFormatVariable(nullptr, KaResBuf::newRb(5008, deg(90)).get()), L"90");

  // With the base at 90 degrees, code 5004 is measured from it and gives 90 - 90 = 0, while code
  // 5008 ignores the base and still gives 90.
  header()->setANGBASE(deg(90));
  EXPECT_EQ(KaAutoFormatVariable(m_pDb, KaResBuf::newRb(5004, deg(90)).get()), L"0");
  EXPECT_EQ(KaAutoFormatVariable(m_pDb, KaResBuf::newRb(5008, deg(90)).get()), L"90");
}
} // namespace

#include "KaDbUserIO.h"
#include "KaRxObjectImpl.h"

#include <vector>

namespace
{
class KaTestUserIO : public KaDbUserIO
{
public:
  // Overriding this one method also catches errors, because putError ends in putString with its
  // text unchanged.
  void putString(const KaString& text) override { m_lines.push_back(utf8(text)); }
  std::vector<std::string> m_lines;
};

TEST_F(KaDbUnitsFormatterTest, UserIOWritesErrorsAsText)
{
  KaStaticRxObject<KaTestUserIO> io;
  io.putError(L"\"abc\" is not a length");
  io.putString(L"done");
  // Both lines arrive in call order, the error first.
  EXPECT_EQ(io.m_lines, (std::vector<std::string>{"\"abc\" is not a length", "done"}));
  EXPECT_NE(KaDbUserIO::desc(), nullptr);
  EXPECT_EQ(KaDbUserIO::desc()->myParent(), KaEdBaseUserIO::desc());
}
} // namespace

#include "KaEdSSetTracker.h"
#include "KaDbFullSubentPath.h"

namespace
{
// Refuses one id; the stub form reaches it through the id form.
class KaTestTracker : public KaEdSSetTracker
{
public:
  // The id is recorded before it is judged, so a refused one shows up in m_seen too.
  bool append(const KaDbObjectId& id) override
  {
    m_seen.push_back(id);
    return id != m_refused;
  }
  // Refuses every path, so a false result together with an entry in m_paths proves that the call
  // got here.
  bool append(const KaDbFullSubentPath& path) override
  {
    m_paths.push_back(path);
    return false;
  }
  using KaEdSSetTracker::append;
  std::vector<KaDbFullSubentPath> m_paths;
  std::vector<KaDbObjectId> m_seen;
  // Null until a test sets it, so a fresh tracker would refuse the null id.
  KaDbObjectId m_refused;
};

TEST_F(KaDbUnitsFormatterTest, SelectionTrackerAcceptsUnlessTold)
{
  ASSERT_NE(KaEdSSetTracker::desc(), nullptr);
  EXPECT_EQ(KaEdSSetTracker::desc()->myParent(), KaSSetTracker::desc());
  KaStaticRxObject<KaTestTracker> tracker;
  EXPECT_EQ(tracker.addDrawables(nullptr), 0);
  tracker.removeDrawables(nullptr);
  KaDbStub* pStub = reinterpret_cast<KaDbStub*>(&tracker); // only compared, never opened
  tracker.m_refused = KaDbObjectId(pStub);
  // The stub overload comes from the base class and is visible here through the using declaration;
  // it wraps the stub in an id and calls the override above.
  EXPECT_FALSE(tracker.append(pStub));
  EXPECT_TRUE(tracker.append(KaDbObjectId()));
  EXPECT_EQ(tracker.m_seen, (std::vector<KaDbObjectId>{KaDbObjectId(pStub), KaDbObjectId()}));
  // Removal is not overridden, so even the id that append refused is accepted.
  EXPECT_TRUE(tracker.remove(pStub));
  EXPECT_TRUE(tracker.remove(KaDbObjectId()));
  // The entry form of a path reaches the id form; removal accepts by default; parts are not followed.
  KaDbStubPtrArray stubs;
  stubs.push_back(pStub);
  // A path made of stubs, not ids. Appending it converts it to a KaDbFullSubentPath, whose first
  // id must still be the one for pStub.
  const KaDbBaseFullSubentPath path(stubs, KaDbSubentId(1, 7));
  EXPECT_FALSE(tracker.append(path));
  ASSERT_EQ(tracker.m_paths.size(), 1u);
  EXPECT_EQ(tracker.m_paths[0].objectIds()[0], KaDbObjectId(pStub));
  EXPECT_TRUE(tracker.remove(path));
  EXPECT_FALSE(tracker.trackSubentities());
}
} // namespace
