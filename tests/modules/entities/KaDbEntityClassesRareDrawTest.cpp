/*
 * Records the primitives that rarely used entities draw and compares their kinds and coordinates
 * with values worked out by hand. RareDraw supplies the drawing and the recording helper; the make
 * functions build entities outside any drawing, and tests add them to m_pDb where its styles or
 * settings matter. Shape files are built as bytes in memory: the outline tests hand them straight
 * to KaShxShapeOutline, while ShapeDraw offers them by path through the system services, which it
 * starts before the shape draws and stops before the fixture goes away.
 */
#include "KaDbDimStyleTableRecord.h"
#include "KaDbFcf.h"
#include "KaDbLight.h"
#include "KaDbLightImpl.h"
#include "KaDbRay.h"
#include "KaDbShape.h"
#include "KaDbSymbolTable.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbXline.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGiFastExtCalc.h"
#include "KaGiRecordingDraw.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaShxShapeOutline.h"
#include "KaStreamBuf.h"

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

// What rays, construction lines, tolerances, lights and shapes draw.
namespace
{
// A compiled shape file of the shapes given as (number, name, definition after the name).
std::string shapeFile(const std::vector<std::tuple<int, std::string, std::string>>& shapes)
{
  std::string bytes = "AutoCAD-86 shapes 1.0\r\n\x1a";
  const auto u16 = [&bytes](int v) {
    // Low byte first, whatever the machine's own order: 300 (0x012C) goes in as 2C 01.
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  // The list must not be empty, since front() and back() are read unchecked. Callers give the
  // shapes in rising order, so these two are the lowest and highest numbers.
  u16(std::get<0>(shapes.front()));
  u16(std::get<0>(shapes.back()));
  u16(static_cast<int>(shapes.size()));
  std::string definitions;
  for (const auto& [number, name, code] : shapes)
  {
    u16(number);
    // The length covers the name, its closing zero and the code: "BOX" with six bytes of code
    // gives 3 + 1 + 6 = 10. The number and length pairs all come before the first definition,
    // which is why the definitions gather in a string of their own.
    u16(static_cast<int>(name.size() + 1 + code.size()));
    definitions += name + std::string(1, '\0') + code;
  }
  return bytes + definitions;
}

// Files by path, kept in memory.
class ShapeFiles : public KaRxSystemServices
{
public:
  KaSmartPtr<KaStreamBuf> createFile(const KaString& path, KaUInt32, KaUInt32, KaUInt32) override
  {
    auto it = files.find(path.str());
    // A path that was not put in the map gives a null pointer, not an empty stream, so a missing
    // file differs from a file with bad content.
    if (it == files.end())
      return KaSmartPtr<KaStreamBuf>();
    KaSmartPtr<KaStreamBuf> p = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject();
    p->putBytes(it->second.data(), static_cast<KaUInt32>(it->second.size()));
    // Writing leaves the stream at its end; without the rewind a reader would start there and find
    // nothing.
    p->rewind();
    return p;
  }
  std::map<std::wstring, std::string> files;
};

using Strokes = std::vector<KaShxShapeOutline::Stroke>;

// Strokes must agree in number, order and point count before any coordinate is compared, so a line
// broken in two by a lifted pen does not equal the same line drawn in one go.
bool nearStrokes(const Strokes& a, const Strokes& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    if (a[i].size() != b[i].size())
      return false;
    for (std::size_t j = 0; j < a[i].size(); ++j)
      if (std::fabs(a[i][j].x - b[i][j].x) > 1e-9 || std::fabs(a[i][j].y - b[i][j].y) > 1e-9)
        return false;
  }
  return true;
}

class RareDraw : public KaEntityClassDbTest
{
protected:
  // A drawing with its tables and standard records.
  void SetUp() override
  {
    // The base goes first; the database made below then takes the place of whatever it left in
    // m_pDb.
    KaEntityClassDbTest::SetUp();
    kaRegisterLinkedEntitiesModule();
    m_pDb = m_host.createDatabase(true);
  }
  static KaGiRecordingDraw record(const KaDbEntity* p)
  {
    KaGiRecordingDraw draw;
    // A false result from worldDraw means the entity wants to be drawn per viewport, so
    // viewportDraw then adds to the same recorder. Lights take this second path.
    if (!p->worldDraw(&draw))
      p->viewportDraw(&draw);
    return draw;
  }
  static std::vector<std::string> kinds(const KaGiRecordingDraw& draw)
  {
    std::vector<std::string> result;
    for (const auto& prim : draw.primitives)
      result.push_back(prim.kind);
    return result;
  }
  // A dimension style of text height 2.5 and gap 0.5, at scale 2.
  KaDbObjectId addStyle()
  {
    KaDbSymbolTablePtr pStyles =
        KaDbSymbolTable::cast(m_pDb->getDimStyleTableId().openObject(KaDb::kForWrite).get());
    KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::createObject();
    pStyle->setName(KaString(L"FRAMES"));
    pStyle->setDimtxt(2.5);
    pStyle->setDimgap(0.5);
    // The scale multiplies the two sizes above, so frames come out with text 2.5 * 2 = 5 high and
    // gaps of 0.5 * 2 = 1.
    pStyle->setDimscale(2.0);
    return pStyles->add(pStyle.get());
  }
};

KaDbEntityPtr makeRay()
{
  KaDbRayPtr p = KaDbRay::createObject();
  p->setBasePoint({1, 2, 3});
  // The length of 2 is deliberate: the ray's second recorded point is (1, 3, 3), one unit from the
  // base, which shows that the direction is made a unit vector.
  EXPECT_EQ(p->setUnitDir({0, 2, 0}), eOk);
  return p;
}

KaDbEntityPtr makeXline()
{
  KaDbXlinePtr p = KaDbXline::createObject();
  p->setBasePoint({-1, 0, 0});
  EXPECT_EQ(p->setUnitDir({1, 1, 0}), eOk);
  return p;
}

// Not in a drawing: the frame's own height (0.18) and gap (0.09).
KaDbEntityPtr makeFcf(const wchar_t* text)
{
  KaDbFcfPtr p = KaDbFcf::createObject();
  p->setLocation({10, 20, 0});
  p->setText(KaString(text));
  return p;
}

KaDbEntityPtr lightOfType(KaInt16 type)
{
  KaDbLightPtr p = KaDbLight::createObject();
  EXPECT_EQ(p->setLightType(type), eOk);
  p->setPosition({5, 5, 5});
  p->setTargetLocation({5, 5, 0});
  return p;
}
} // namespace

TEST_F(RareDraw, EachDrawsItsPrimitives)
{
  // Each used compartment counts for two polylines. The first tolerance has the symbol, 0.5 and A,
  // so 3 * 2 = 6; the one of two lines has three compartments above and a single 10 below, so 4 *
  // 2 = 8.
  const struct
  {
    const char* name;
    std::function<KaDbEntityPtr()> make;
    std::vector<std::string> kinds;
  } cases[] = {
      {"ray", makeRay, {"ray"}},
      {"xline", makeXline, {"xline"}},
      // A frame and the text's box per used compartment; the empty ones are left out.
      {"tolerance", [] { return makeFcf(L"{\\Fgdt;j}%%v0.5%%vA%%v%%v"); }, std::vector<std::string>(6, "polyline")},
      {"tolerance of two lines", [] { return makeFcf(L"{\\Fgdt;r}%%v1%%v2^J10"); },
       std::vector<std::string>(8, "polyline")},
      {"empty tolerance", [] { return makeFcf(L""); }, {}},
      {"point light", [] { return lightOfType(KaDbLight::kPoint); }, {"circle", "polyline", "polyline"}},
      {"spot light", [] { return lightOfType(KaDbLight::kSpot); },
       {"circle", "polyline", "polyline", "polyline", "polyline", "polyline", "polyline", "circle"}},
      {"distant light", [] { return lightOfType(KaDbLight::kDistant); }, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaDbEntityPtr p = c.make();
    EXPECT_EQ(kinds(record(p.get())), c.kinds);
  }
}

TEST_F(RareDraw, RayAndXlineGiveTheirPointsInTheWorld)
{
  KaDbEntityPtr pRay = makeRay();
  const KaGiRecordingDraw ray = record(pRay.get());
  ASSERT_EQ(ray.primitives.size(), 1u);
  EXPECT_EQ(ray.primitives[0].marker, 1);
  EXPECT_TRUE(kaNear(ray.primitives[0].points[0], {1, 2, 3}));
  EXPECT_TRUE(kaNear(ray.primitives[0].points[1], {1, 3, 3}));
  KaDbEntityPtr pXline = makeXline();
  const KaGiRecordingDraw xline = record(pXline.get());
  ASSERT_EQ(xline.primitives.size(), 1u);
  EXPECT_TRUE(kaNear(xline.primitives[0].points[0], {-1, 0, 0}));
  EXPECT_TRUE(kaNear(xline.primitives[0].points[1], KaGePoint3d(-1, 0, 0) + KaGeVector3d(1, 1, 0).normal()));
  // They add nothing to the box of a drawing, being endless.
  KaGiFastExtCalc calc;
  calc.drawEntity(pRay.get());
  calc.drawEntity(pXline.get());
  EXPECT_FALSE(calc.extents().isValid());
}

TEST_F(RareDraw, ToleranceFramesFollowItsStyleAndDirection)
{
  KaDbFcfPtr p = KaDbFcf::cast(makeFcf(L"{\\Fgdt;j}%%v0.5^JA").get());
  p->setDirection({0, 1, 0});
  m_pDb->addKaDbObject(p);
  p->setDimensionStyle(addStyle());
  // Text 5 high with gaps of 1: rows 7 high, a symbol's frame 7 wide, "0.5" 17 wide.
  const KaGiRecordingDraw draw = record(p.get());
  ASSERT_EQ(draw.primitives.size(), 6u);
  const auto corner = [&](int prim, int i) { return draw.primitives[prim].points[i]; };
  // Along the direction (world y), up the frame is world -x: the location is the first row's left middle.
  EXPECT_TRUE(kaNear(corner(0, 0), {13.5, 20, 0}));  // symbol frame, lower left
  // The row is centred on the location's x of 10, so it runs from 10 + 3.5 = 13.5 at the bottom to
  // 10 - 3.5 = 6.5 at the top, while the frame's width of 7 goes from y 20 to 27.
  EXPECT_TRUE(kaNear(corner(0, 2), {6.5, 27, 0}));   // upper right
  EXPECT_TRUE(kaNear(corner(1, 0), {12.5, 21, 0}));  // its text box, a gap inside
  EXPECT_TRUE(kaNear(corner(1, 2), {7.5, 26, 0}));
  EXPECT_TRUE(kaNear(corner(2, 0), {13.5, 27, 0}));  // "0.5" follows on
  // The width of 17 is 15 for the text and a gap of 1 at each end, so the frame that starts at y
  // 27 ends at 44.
  EXPECT_TRUE(kaNear(corner(2, 2), {6.5, 44, 0}));
  // Frames and text boxes alternate, so index 4 is the third frame, that of "A". The row starts
  // again at y 20 and lies 7 further along x, from 13.5 to 20.5.
  EXPECT_TRUE(kaNear(corner(4, 0), {20.5, 20, 0})); // the second row, below the first
  EXPECT_TRUE(kaNear(corner(4, 2), {13.5, 27, 0}));
  // The box of the drawing is the extents.
  KaGeExtents3d extents;
  ASSERT_EQ(p->getGeomExtents(extents), eOk);
  EXPECT_TRUE(kaNear(extents.minPoint(), {6.5, 20, 0}));
  EXPECT_TRUE(kaNear(extents.maxPoint(), {20.5, 44, 0}));
}

TEST_F(RareDraw, LightGlyphShowsOnlyWhereItIsAskedFor)
{
  KaDbLightPtr p = KaDbLight::cast(lightOfType(KaDbLight::kPoint).get());
  m_pDb->addKaDbObject(p);
  KaGiRecordingDraw world;
  // The false result matters as much as the empty list: it is what sends record() on to
  // viewportDraw.
  EXPECT_FALSE(p->worldDraw(&world));
  EXPECT_TRUE(world.primitives.empty());
  EXPECT_EQ(record(p.get()).primitives.size(), 3u);
  // Plotting leaves it out unless the light plots its glyph.
  KaGiRecordingDraw plot;
  plot.plotting = true;
  p->viewportDraw(&plot);
  EXPECT_TRUE(plot.primitives.empty());
  KaDbLightImpl::getImpl(p.get())->m_plotGlyph = true;
  // The recorder is used again without clearing. The count of 3 below holds because the first call
  // added nothing.
  p->viewportDraw(&plot);
  EXPECT_EQ(plot.primitives.size(), 3u);
  // The drawing hides glyphs.
  m_pDb->setLIGHTGLYPHDISPLAY(0);
  // The light still has its plot flag set here, so the drawing's setting alone hides the glyph in
  // this ordinary, non-plotting draw.
  EXPECT_TRUE(record(p.get()).primitives.empty());
}

TEST(KaShxShapeOutline, PenFollowsTheDefinition)
{
  // The explicit length keeps the closing zero byte; built from the literal alone, the string
  // would stop before it. The definitions below need this too, some having zeros in the middle.
  const std::string box("\x01\x14\x10\x1c\x18\x00", 6);
  // The expected strokes follow the pen from (0, 0), which starts down. In "pen up and down" it
  // draws to (0, 2), moves lifted to (1, 2) and draws to (1, 0), hence two strokes. In "scale" the
  // factor is 2 for the first step and 2 / 4 = 0.5 for the next. "cut short" ends inside a
  // displacement, and the step drawn before it is kept.
  const struct
  {
    const char* name;
    std::string code;
    Strokes strokes;
  } cases[] = {
      {"vectors", box, {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}},
      {"pen up and down", std::string("\x24\x02\x10\x01\x2c\x00", 6), {{{0, 0}, {0, 2}}, {{1, 2}, {1, 0}}}},
      {"scale", std::string("\x04\x02\x10\x03\x04\x14\x00", 7), {{{0, 0}, {2, 0}, {2, 0.5}}}},
      {"displacements", std::string("\x08\x03\xfe\x09\x01\x01\xff\x00\x00\x00\x00", 11),
       {{{0, 0}, {3, -2}, {4, -1}, {3, -1}}}},
      {"push and pop", std::string("\x05\x10\x06\x14\x00", 5), {{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}}},
      {"subshape", std::string("\x07\x01\x00", 3), {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}},
      {"vertical only", std::string("\x0e\x14\x10\x00", 4), {{{0, 0}, {1, 0}}}},
      {"cut short", std::string("\x10\x08\x05", 3), {{{0, 0}, {1, 0}}}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaShxShapeOutline font;
    // BOX is in every file as number 1 because the "subshape" case calls it by that number; the
    // shape under test is number 2.
    ASSERT_TRUE(font.read(shapeFile({{1, "BOX", box}, {2, "TEST", c.code}})));
    Strokes strokes;
    ASSERT_TRUE(font.strokes(2, strokes));
    EXPECT_TRUE(nearStrokes(strokes, c.strokes));
  }
}

TEST(KaShxShapeOutline, ArcsRunThroughTheirPoints)
{
  KaShxShapeOutline font;
  // An octant arc of radius 1 from octant 0 over four octants, and a half circle by bulge to (2, 0).
  ASSERT_TRUE(font.read(shapeFile({{1, "OCTANTS", std::string("\x0a\x01\x04\x00", 4)},
                                   {2, "BULGE", std::string("\x0c\x02\x00\x7f\x00", 5)}})));
  Strokes strokes;
  ASSERT_TRUE(font.strokes(1, strokes));
  ASSERT_EQ(strokes.size(), 1u);
  const auto& arc = strokes[0];
  // The pen starts on the circle at angle 0, which puts the centre at (-1, 0). Half a turn then
  // ends at (-2, 0), and the middle point is the top, (-1, 1).
  EXPECT_NEAR(arc.back().x, -2.0, 1e-9);
  EXPECT_NEAR(arc.back().y, 0.0, 1e-9);
  EXPECT_NEAR(arc[arc.size() / 2].x, -1.0, 1e-9);
  EXPECT_NEAR(arc[arc.size() / 2].y, 1.0, 1e-9);
  ASSERT_TRUE(font.strokes(2, strokes));
  // The same vector took the strokes of shape 1 before; a size of 1 shows that the call replaces
  // them and does not append.
  ASSERT_EQ(strokes.size(), 1u);
  const auto& half = strokes[0];
  EXPECT_NEAR(half.back().x, 2.0, 1e-9);
  EXPECT_NEAR(half[half.size() / 2].x, 1.0, 1e-9);
  // The half circle from (0, 0) to (2, 0) has its centre at (1, 0). The positive bulge runs
  // counterclockwise and so passes below, through (1, -1).
  EXPECT_NEAR(half[half.size() / 2].y, -1.0, 1e-9);
  // Unknown shapes and broken files.
  EXPECT_FALSE(font.strokes(3, strokes));
  // The name is stored as "BULGE", so the lookup ignores case. It has to come before the reads of
  // broken data that follow on the same object.
  EXPECT_EQ(font.numberOf(KaString(L"bulge")), 2);
  EXPECT_FALSE(font.read("AutoCAD-86 shapes 1.0\r\n\x1a\x01"));
  EXPECT_FALSE(font.read("not a shape file"));
}

namespace
{
class ShapeDraw : public RareDraw
{
protected:
  void TearDown() override
  {
    // Stops the services just when shapeStyle() started them, and does so while m_files, which
    // they point to, still exists.
    if (m_filesOn)
      karxUninitialize();
    RareDraw::TearDown();
  }
  // The shape file given to the drawing's file services under the name, and a style for it.
  KaDbObjectId shapeStyle(const std::wstring& path, const std::string& bytes)
  {
    m_files.files[path] = bytes;
    // The services get the address of a member, so the fixture must outlive them. Each test calls
    // this function once, matching the single karxUninitialize in TearDown.
    karxInitialize(&m_files);
    m_filesOn = true;
    KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::createObject();
    pStyle->setName(KaString(L"SHAPES"));
    pStyle->setIsShapeFile(true);
    pStyle->setFileName(KaString(path.c_str()));
    return KaDbTextStyleTable::cast(m_pDb->getTextStyleTableId().safeOpenObject(KaDb::kForWrite).get())
        ->add(pStyle.get());
  }
  ShapeFiles m_files;
  bool m_filesOn = false;
};
} // namespace

TEST_F(ShapeDraw, ShapeDrawsItsStrokesPlacedScaledAndTurned)
{
  // No pen code comes first here: the outline is drawn all the same, as the pen starts down.
  const std::string box("\x14\x10\x1c\x18\x00", 5);
  const KaDbObjectId style = shapeStyle(L"/shapes/ka.shx", shapeFile({{7, "KA_BOX", box}}));
  KaDbShapePtr p = KaDbShape::createObject();
  m_pDb->addKaDbObject(p);
  p->setStyleId(style);
  p->setName(KaString(L"ka_box"));
  p->setPosition({1, 1, 0});
  ASSERT_EQ(p->setSize(2.0), eOk);
  p->setRotation(std::numbers::pi / 2);
  const KaGiRecordingDraw draw = record(p.get());
  ASSERT_EQ(kinds(draw), std::vector<std::string>{"polyline"});
  // Each point is scaled by 2, turned by 90 degrees and then moved by (1, 1). The corner (1, 1)
  // becomes (2, 2), then (-2, 2), then (-1, 3).
  const std::vector<KaGePoint3d> expected = {{1, 1, 0}, {-1, 1, 0}, {-1, 3, 0}, {1, 3, 0}, {1, 1, 0}};
  ASSERT_EQ(draw.primitives[0].points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(kaNear(draw.primitives[0].points[i], expected[i])) << i;
  KaGeExtents3d extents;
  ASSERT_EQ(p->getGeomExtents(extents), eOk);
  EXPECT_TRUE(kaNear(extents.minPoint(), {-1, 1, 0}));
  EXPECT_TRUE(kaNear(extents.maxPoint(), {1, 3, 0}));
  // The number a DWG file gives goes before the name; a shape the file lacks draws nothing.
  p->setShapeNumber(8);
  EXPECT_TRUE(record(p.get()).primitives.empty());
  // With a number the file has, the name is not needed: 7 still finds the box under a name that
  // matches nothing.
  p->setShapeNumber(7);
  p->setName(KaString(L"nothing"));
  EXPECT_EQ(record(p.get()).primitives.size(), 1u);
}

TEST_F(ShapeDraw, ShapeWithoutItsFileDrawsNothing)
{
  const KaDbObjectId style = shapeStyle(L"/shapes/other.shx", "no shapes");
  KaDbShapePtr p = KaDbShape::createObject();
  m_pDb->addKaDbObject(p);
  p->setName(KaString(L"KA_BOX"));
  EXPECT_TRUE(record(p.get()).primitives.empty());
  // Until now no style had been set. From here the style's file can be opened, but its content is
  // not a shape file, and the result is the same empty drawing.
  p->setStyleId(style);
  EXPECT_TRUE(record(p.get()).primitives.empty());
}
