/*
 * Each test builds an entity in memory, passes a KaGiRecordingDraw to its worldDraw and checks the
 * list of primitives that comes back: first their kinds and order, then chosen points, radii,
 * colours and nesting depths. The helpers at the top build square hatch loops and line patterns,
 * and reduce a recording to text, spans, areas or distances that can be compared with hand-worked
 * values. Tests that depend on database settings, blocks or styles use the database of the
 * fixture. A second fixture attaches context data for two annotation scales to one entity, and its
 * tests switch the current scale between draws. Several tests change the same entity step by step,
 * so the order of their blocks matters.
 */
#include "KaAnnotationDrawingFixture.h"
#include "KaBlockDrawingFixture.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbAnnotationScale.h"
#include "KaDbContextDataSubManager.h"
#include "KaDbEntityImpl.h"
#include "KaDbHatchScaleContextData.h"
#include "KaDbObjectContextCollectionIterator.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectContextManager.h"
#include "KaDbCircle.h"
#include "KaDbHatch.h"
#include "KaDbLeader.h"
#include "KaDbLine.h"
#include "KaDbMLeader.h"
#include "KaDbMLeaderObjectContextData.h"
#include "KaDbMline.h"
#include "KaDbMlineStyle.h"
#include "KaDbPoint.h"
#include "KaDimVarOverrides.h"
#include "KaGiRecordingDraw.h"
#include "KaResBuf.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

// What hatches, points, leaders, multileaders and multilines draw beyond their plain lines: pattern lines
// cut to the loops, fills with holes, point figures, arrowheads, multileader content, multiline caps.
namespace
{
class FillArrowDraw : public KaBlockDrawingTest
{
};

using Points2d = std::vector<KaGePoint2d>;

// The corners run counter-clockwise and the first is not repeated at the end, since the loop
// counts as closed. A hole differs from the outer boundary only in lacking kExternal.
KaDbHatch::Loop squareLoop(double low, double high, bool outer)
{
  KaDbHatch::Loop loop;
  loop.type = (outer ? KaDbHatch::kExternal : 0) | KaDbHatch::kPolyline;
  loop.vertices = {{low, low}, {high, low}, {high, high}, {low, high}};
  return loop;
}

// A hatch over the square 0-10 with the holes given, filled by horizontal lines at 0.5, 1.5, ... 9.5.
KaDbHatchPtr linedHatch(const std::vector<std::pair<double, double>>& holes, std::vector<double> dashes = {})
{
  KaDbHatchPtr p = KaDbHatch::createObject();
  EXPECT_EQ(p->appendLoop(squareLoop(0, 10, true)), eOk);
  for (const auto& [low, high] : holes)
    EXPECT_EQ(p->appendLoop(squareLoop(low, high, false)), eOk);
  // The pattern is first made a user-defined one, then its line family is replaced by the single
  // one below. Base (0, 0.5) with offset (0, 1) puts ten lines inside the square and none on a
  // horizontal edge of a loop with whole-number corners, so no test depends on how a line along an
  // edge is treated.
  EXPECT_EQ(p->setPattern(KaHatchPatternManager::kUserDefined, L"_USER"), eOk);
  KaHatchPatternManager::Line line;
  line.base = KaGePoint2d(0, 0.5);
  line.offset = KaGeVector2d(0, 1);
  line.dashes = std::move(dashes);
  p->setPatternLines({line});
  return p;
}

// The x extent of each drawn piece at the height y, in drawing order.
std::vector<std::pair<double, double>> piecesAt(const KaGiRecordingDraw& draw, double y)
{
  // Only two-point polylines count, and only the first point's height is compared, which is enough
  // because the pattern lines are horizontal. Taking min and max makes the result independent of
  // the direction a piece was drawn in. The pieces are not sorted, so comparing the result also
  // fixes their left-to-right order.
  std::vector<std::pair<double, double>> out;
  for (const auto& p : draw.primitives)
    if (p.kind == "polyline" && p.points.size() == 2 && std::fabs(p.points[0].y - y) < 1e-9)
      out.emplace_back(std::min(p.points[0].x, p.points[1].x), std::max(p.points[0].x, p.points[1].x));
  return out;
}

// The primitive kinds in drawing order with single spaces between them, such as "polyline
// polygon". A recording with nothing in it gives an empty string.
std::string kinds(const KaGiRecordingDraw& draw)
{
  std::string text;
  for (const auto& p : draw.primitives)
    text += (text.empty() ? "" : " ") + p.kind;
  return text;
}

// The shoelace sum, closed by the modulo that pairs the last point with the first. The sign
// follows the winding, positive for counter-clockwise, so callers that want a size take the
// absolute value.
double polygonArea(const std::vector<KaGePoint3d>& points)
{
  double twice = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    const KaGePoint3d& a = points[i];
    const KaGePoint3d& b = points[(i + 1) % points.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

// For points that come out of scaling, turning or division, where rounding may leave them a hair
// off the hand-worked value.
bool near(const KaGePoint3d& a, const KaGePoint3d& b)
{
  return a.distanceTo(b) < 1e-9;
}

// How close a drawn path comes to a point.
double distanceToPath(const std::vector<KaGePoint3d>& path, const KaGePoint3d& q)
{
  // Stays infinite for a path of fewer than two points, so a check that the distance is small
  // fails on an empty drawing instead of passing.
  double best = HUGE_VAL;
  for (std::size_t i = 0; i + 1 < path.size(); ++i)
  {
    const KaGeVector3d along = path[i + 1] - path[i];
    // The parameter of the nearest point on this segment, clamped so that it can't lie beyond
    // either end. The tiny lower bound on the squared length avoids dividing zero by zero when two
    // path points coincide; t is then 0 and the distance is taken to that point.
    const double t = std::clamp((q - path[i]).dotProduct(along) / std::max(along.lengthSqrd(), 1e-300), 0.0, 1.0);
    best = std::min(best, (path[i] + along * t).distanceTo(q));
  }
  return best;
}
} // namespace

TEST_F(FillArrowDraw, APatternDrawsItsLinesCutToTheLoopsAsTheStyleSays)
{
  using Spans = std::vector<std::pair<double, double>>;
  // The spans are those expected at the height y alone, while pieces counts the primitives of the
  // whole hatch, so a mistake at another height shows up as well.
  struct Case
  {
    const char* name;
    std::vector<std::pair<double, double>> holes;
    int style;
    std::vector<double> dashes;
    double y;
    Spans spans;
    std::size_t pieces;
  };
  // With the hole 4-6, the lines at 4.5 and 5.5 split in two: 8 + 2 * 2 = 12. Dashes of 2 with
  // gaps of 1 start at 0, 3, 6 and 9, the last cut to 9-10: 4 * 10 = 40. With the nested holes,
  // four lines miss both, four cross only the larger and two cross both: normal gives 4 + 4 * 2 +
  // 2 * 3 = 18, outer leaves the innermost square empty for 4 + 6 * 2 = 16, and ignore cuts
  // nothing for 10.
  const Case cases[] = {
      {"a hole", {{4, 6}}, KaDbHatch::kNormal, {}, 4.5, {{0, 4}, {6, 10}}, 12},
      {"dashes", {}, KaDbHatch::kNormal, {2, -1}, 0.5, {{0, 2}, {3, 5}, {6, 8}, {9, 10}}, 40},
      {"an island, normal", {{2, 8}, {4, 6}}, KaDbHatch::kNormal, {}, 5.5, {{0, 2}, {4, 6}, {8, 10}}, 18},
      {"an island, outer", {{2, 8}, {4, 6}}, KaDbHatch::kOuter, {}, 5.5, {{0, 2}, {8, 10}}, 16},
      {"an island, ignore", {{2, 8}, {4, 6}}, KaDbHatch::kIgnore, {}, 5.5, {{0, 10}}, 10},
  };
  for (const Case& c : cases)
  {
    KaDbHatchPtr p = linedHatch(c.holes, c.dashes);
    p->setHatchStyle(c.style);
    KaGiRecordingDraw draw;
    EXPECT_TRUE(p->worldDraw(&draw)) << c.name;
    EXPECT_EQ(draw.primitives.size(), c.pieces) << c.name;
    EXPECT_EQ(piecesAt(draw, c.y), c.spans) << c.name;
  }
}

namespace
{
// Supplies two different annotation scales and a way to give an entity separate context data for
// each. Tests then choose one through m_pScales->setCurrentContext.
class AnnotativeFillDraw : public KaAnnotationDrawingTest
{
protected:
  void SetUp() override
  {
    KaAnnotationDrawingTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so this one has to stop by
    // itself before it uses the database.
    if (IsSkipped())
      return;
    m_pScales =
        kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
    for (KaSmartPtr<KaDbObjectContextCollectionIterator> it = m_pScales->newIterator(); !it->done(); it->next())
    {
      // Keeps the first scale with a ratio of exactly 1 and the first with any other positive
      // ratio. Despite its name, m_pTwo need not have the ratio 2; the tests need only that it
      // differs from m_pOne. Contexts that are no annotation scale, or give no ratio, are passed
      // over.
      KaSmartPtr<KaDbAnnotationScale> p = KaDbAnnotationScale::cast(it->getContext().get());
      double ratio = 0.0;
      if (p.isNull() || p->getScale(ratio) != eOk)
        continue;
      if (ratio == 1.0 && m_pOne.isNull())
        m_pOne = KaDbObjectContext::cast(p.get());
      else if (ratio > 0.0 && ratio != 1.0 && m_pTwo.isNull())
        m_pTwo = KaDbObjectContext::cast(p.get());
    }
    ASSERT_FALSE(m_pOne.isNull());
    ASSERT_FALSE(m_pTwo.isNull());
  }
  void TearDown() override
  {
    // The held contexts are let go before the base class takes down what it set up.
    m_pOne.release();
    m_pTwo.release();
    KaAnnotationDrawingTest::TearDown();
  }
  // The entity in model space with context data at both scales, the first the default.
  void addScaled(KaDbEntity* pEntity, const std::function<KaDbObjectContextDataPtr(bool first)>& make)
  {
    // The entity joins model space first, then gets its context data manager, and last the filled
    // sub-manager is handed over by move. A failed ASSERT in here leaves only this helper, not the
    // calling test.
    KaDbBlockTableRecord::cast(m_model.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pEntity);
    kadbCreateContextDataManagerForEntity(pEntity);
    auto pSub = std::make_unique<KaDbContextDataSubManager>(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
    for (const KaDbObjectContextPtr& pContext : {m_pOne, m_pTwo})
    {
      // make is called once for each scale, with true for m_pOne, and must return a new object
      // each time because its context and default flag are set here.
      KaDbObjectContextDataPtr pData = make(pContext == m_pOne);
      pData->setContext(pContext.get());
      pData->setIsDefault(pContext == m_pOne);
      pSub->addContextData(pData.get());
    }
    ASSERT_EQ(KaDbEntityImpl::getImpl(pEntity)->contextDataManager()->addSubManager(std::move(pSub)), eOk);
  }

  KaDbObjectContextCollection* m_pScales = nullptr;
  KaDbObjectContextPtr m_pOne, m_pTwo;
};
} // namespace

TEST_F(AnnotativeFillDraw, AnAnnotativeHatchDrawsThePatternOfTheScaleThatApplies)
{
  KaDbHatchPtr p = linedHatch({});
  // Lines a unit apart at the first scale, two at the other.
  addScaled(p.get(), [](bool first) {
    KaDbHatchScaleContextDataPtr pData = KaDbHatchScaleContextData::createObject();
    KaHatchPatternManager::Line line;
    line.base = KaGePoint2d(0, 0.5);
    line.offset = KaGeVector2d(0, first ? 1.0 : 2.0);
    pData->setPatternLines({line});
    return KaDbObjectContextDataPtr(pData.get());
  });
  const auto drawnLines = [&]() {
    KaGiRecordingDraw draw;
    EXPECT_TRUE(p->worldDraw(&draw));
    return draw.primitives.size();
  };
  // The other scale is tried first because the hatch's own pattern and the default context data
  // both have ten lines. Five, at 0.5, 2.5, 4.5, 6.5 and 8.5, can only come from the data of the
  // current scale.
  ASSERT_EQ(m_pScales->setCurrentContext(m_pTwo.get()), eOk);
  EXPECT_EQ(drawnLines(), 5u);
  ASSERT_EQ(m_pScales->setCurrentContext(m_pOne.get()), eOk);
  EXPECT_EQ(drawnLines(), 10u);
}

TEST_F(AnnotativeFillDraw, AnAnnotativeMultileaderDrawsTheContextOfTheScaleThatApplies)
{
  // One leader line from the origin to (10, 5) at the first scale, to (20, 10) at the other.
  const auto context = [](double reach) {
    KaDbMLeader::Context c;
    KaDbMLeader::Leader leader;
    leader.connection = KaGePoint3d(reach, reach / 2, 0);
    KaDbMLeader::LeaderLine line;
    // The line holds only its starting point. Drawing adds the leader's connection point as the
    // last one, which is why the tests find the connection at the end of the path.
    line.points = {{0, 0, 0}};
    leader.lines = {line};
    c.leaders = {leader};
    return c;
  };
  KaDbMLeaderPtr p = KaDbMLeader::createObject();
  // The multileader's own context matches that of the first scale, so the reach of 20 below shows
  // that the current scale's data is drawn instead.
  ASSERT_EQ(p->setContextData(context(10)), eOk);
  addScaled(p.get(), [&](bool first) {
    KaDbMLeaderObjectContextDataPtr pData = KaDbMLeaderObjectContextData::createObject();
    EXPECT_EQ(pData->setContextData(context(first ? 10 : 20)), eOk);
    return KaDbObjectContextDataPtr(pData.get());
  });
  const auto reached = [&]() {
    KaGiRecordingDraw draw;
    EXPECT_TRUE(p->worldDraw(&draw));
    // A default point stands for an empty drawing, so the comparison fails without indexing into
    // an empty list.
    return draw.primitives.empty() ? KaGePoint3d() : draw.primitives[0].points.back();
  };
  ASSERT_EQ(m_pScales->setCurrentContext(m_pTwo.get()), eOk);
  EXPECT_EQ(reached(), KaGePoint3d(20, 10, 0));
  ASSERT_EQ(m_pScales->setCurrentContext(m_pOne.get()), eOk);
  EXPECT_EQ(reached(), KaGePoint3d(10, 5, 0));
}

TEST_F(FillArrowDraw, ATooFinePatternDrawsItsOutline)
{
  // A millionth spacing over the square would be ten million lines.
  KaDbHatchPtr p = linedHatch({{4, 6}});
  KaHatchPatternManager::Line line;
  line.offset = KaGeVector2d(0, 1e-6);
  p->setPatternLines({line});
  KaGiRecordingDraw draw;
  EXPECT_TRUE(p->worldDraw(&draw));
  // One outline for each loop, the hole included. The five points of the first are the four
  // corners with the first repeated to close it.
  EXPECT_EQ(kinds(draw), "polyline polyline");
  EXPECT_EQ(draw.primitives[0].points.size(), 5u);
}

TEST_F(FillArrowDraw, ASolidFillWithAHoleLeavesTheHoleEmpty)
{
  KaDbHatchPtr p = KaDbHatch::createObject();
  ASSERT_EQ(p->appendLoop(squareLoop(0, 10, true)), eOk);
  ASSERT_EQ(p->appendLoop(squareLoop(4, 6, false)), eOk);
  ASSERT_EQ(p->setPattern(KaHatchPatternManager::kPreDefined, L"SOLID"), eOk);
  KaGiRecordingDraw draw;
  EXPECT_TRUE(p->worldDraw(&draw));
  // Below the hole, either side of it, above it.
  EXPECT_EQ(kinds(draw), "polygon polygon polygon polygon");
  // The area is 10 * 10 - 2 * 2 = 96. Testing the vertices alone would miss a polygon that spans
  // the hole with its corners outside it, and the sum catches that. The vertex test is strict
  // because corners on the hole's edge are expected.
  double area = 0.0;
  for (const auto& q : draw.primitives)
  {
    area += std::fabs(polygonArea(q.points));
    for (const KaGePoint3d& v : q.points)
      EXPECT_FALSE(v.x > 4 && v.x < 6 && v.y > 4 && v.y < 6);
  }
  EXPECT_NEAR(area, 96.0, 1e-9);
  // A gradient: a solid fill of its first colour.
  KaDbHatchPtr pGradient = KaDbHatch::createObject();
  ASSERT_EQ(pGradient->appendLoop(squareLoop(0, 10, true)), eOk);
  KaDbHatch::GradientColor first, second;
  // The bytes of 0x102030 are red, green and blue from the top down, which gives the three
  // components checked below. The second colour must not show in the result.
  first.rgb = 0x102030;
  second.value = 1.0;
  second.colorIndex = 2;
  ASSERT_EQ(pGradient->setGradient(L"LINEAR", {first, second}), eOk);
  KaGiRecordingDraw gradient;
  EXPECT_TRUE(pGradient->worldDraw(&gradient));
  ASSERT_EQ(kinds(gradient), "polygon");
  ASSERT_TRUE(gradient.primitives[0].color.has_value());
  EXPECT_EQ(*gradient.primitives[0].color, KaCmEntityColor(0x10, 0x20, 0x30));
  EXPECT_EQ(gradient.primitives[0].fillType, KaGiSubEntityTraits::kGiFillAlways);
}

TEST_F(FillArrowDraw, APointDrawsTheFigureOfPdmode)
{
  KaDbPointPtr p = KaDbPoint::createObject();
  p->setPosition({1, 2, 0});
  // The point has to be in the database, as PDMODE and PDSIZE are read from there at each draw;
  // the same point is drawn again after every change.
  append(m_model, p.get());
  m_pDb->setPDSIZE(2.0);
  struct Case
  {
    KaInt16 mode;
    const char* kinds;
  };
  // The values add up: 0 to 4 choose the strokes, 32 adds a circle and 64 adds one more polyline
  // after it. So 99 = 64 + 32 + 3 gives two strokes, the circle and the last polyline, and 33 = 32
  // + 1 gives the circle alone because 1 has no strokes. Mode 1 draws nothing, yet worldDraw still
  // returns true.
  const Case cases[] = {
      {0, "polyline"},
      {1, ""},
      {2, "polyline polyline"},
      {3, "polyline polyline"},
      {4, "polyline"},
      {32, "polyline circle"},
      {33, "circle"},
      {34, "polyline polyline circle"},
      {66, "polyline polyline polyline"},
      {99, "polyline polyline circle polyline"},
  };
  for (const Case& c : cases)
  {
    m_pDb->setPDMODE(c.mode);
    KaGiRecordingDraw draw;
    EXPECT_TRUE(p->worldDraw(&draw)) << c.mode;
    EXPECT_EQ(kinds(draw), c.kinds) << c.mode;
  }
  // 34: a plus a PDSIZE across and a circle round it.
  m_pDb->setPDMODE(34);
  KaGiRecordingDraw plus;
  p->worldDraw(&plus);
  ASSERT_EQ(plus.primitives.size(), 3u);
  EXPECT_TRUE(near(plus.primitives[0].points[0], {0, 2, 0}));
  EXPECT_TRUE(near(plus.primitives[0].points[1], {2, 2, 0}));
  EXPECT_TRUE(near(plus.primitives[1].points[0], {1, 1, 0}));
  EXPECT_TRUE(near(plus.primitives[1].points[1], {1, 3, 0}));
  EXPECT_EQ(plus.primitives[2].center, KaGePoint3d(1, 2, 0));
  EXPECT_DOUBLE_EQ(plus.primitives[2].radius, 1.0);
  // No size: a twentieth of the drawing area; negative: a percentage of it.
  const auto radiusAt = [&](double size) {
    // Relies on PDMODE still being 34, where the circle is the third primitive. The -1 marks a
    // drawing of another shape and fails the check that follows.
    m_pDb->setPDSIZE(size);
    KaGiRecordingDraw draw;
    p->worldDraw(&draw);
    return draw.primitives.size() == 3 ? draw.primitives[2].radius : -1.0;
  };
  const double twentieth = radiusAt(0.0);
  EXPECT_GT(twentieth, 0.0);
  // Ten percent is twice a twentieth, so the check holds whatever the size of the drawing area.
  EXPECT_NEAR(radiusAt(-10.0), 2.0 * twentieth, 1e-9);
}

TEST_F(FillArrowDraw, ALeaderDrawsItsArrowhead)
{
  KaDbLeaderPtr p = KaDbLeader::createObject();
  for (const KaGePoint3d& q : {KaGePoint3d(0, 0, 0), KaGePoint3d(10, 0, 0), KaGePoint3d(10, 5, 0)})
    p->appendVertex(q);
  append(m_model, p.get());
  // The arrow is DIMASZ * DIMSCALE = 1 * 2 = 2 long. Its tip lies on the first vertex and its base
  // at x = 2, a sixth of the length to either side, which gives the corners (2, -1/3) and (2,
  // 1/3).
  kadbSetDimasz(p.get(), 1.0, false);
  kadbSetDimscale(p.get(), 2.0, false);
  KaGiRecordingDraw draw;
  EXPECT_TRUE(p->worldDraw(&draw));
  ASSERT_EQ(kinds(draw), "polyline polygon");
  const auto& triangle = draw.primitives[1].points;
  ASSERT_EQ(triangle.size(), 3u);
  EXPECT_TRUE(near(triangle[0], {0, 0, 0}));
  EXPECT_TRUE(near(triangle[1], {2, -2.0 / 6.0, 0}));
  EXPECT_TRUE(near(triangle[2], {2, 2.0 / 6.0, 0}));
  EXPECT_EQ(draw.primitives[1].fillType, KaGiSubEntityTraits::kGiFillAlways);
  // The dimension line's colour, when it has one of its own.
  KaCmColor red;
  red.setColorIndex(1);
  kadbSetDimclrd(p.get(), red, false);
  KaGiRecordingDraw coloured;
  p->worldDraw(&coloured);
  ASSERT_EQ(coloured.primitives.size(), 2u);
  EXPECT_EQ(coloured.primitives[0].color, red.entityColor());
  EXPECT_EQ(coloured.primitives[1].color, red.entityColor());
  // An arrow block: its entities, scaled by the size and turned along the line.
  const KaDbObjectId block = addBlock(L"ARW");
  KaDbLinePtr pTick = KaDbLine::createObject();
  pTick->setStartPoint({0, 0, 0});
  pTick->setEndPoint({-1, 1, 0});
  append(block, pTick.get());
  kadbSetDimldrblk(p.get(), block, false);
  KaGiRecordingDraw blocked;
  p->worldDraw(&blocked);
  ASSERT_EQ(kinds(blocked), "polyline polyline");
  EXPECT_EQ(blocked.primitives[1].depth, 1);
  // The block's x axis points out through the tip, against the first segment, which here is a half
  // turn. The tick's end (-1, 1) is scaled by 2 to (-2, 2) and turned to (2, -2). Depth 1 shows
  // that it was drawn from inside the block.
  EXPECT_TRUE(near(blocked.primitives[1].points[1], {2, -2, 0}));
  // A splined leader runs on a curve through its vertices, its arrow still at the first.
  p->setToSplineLeader();
  KaGiRecordingDraw curved;
  p->worldDraw(&curved);
  ASSERT_EQ(kinds(curved), "polyline polyline");
  EXPECT_GT(curved.primitives[0].points.size(), 8u);
  // The curve is recorded as a chain of short chords, so it is held to pass near the middle vertex
  // and not exactly through it. The start is a point of the chain and can be checked tightly.
  EXPECT_LT(distanceToPath(curved.primitives[0].points, {10, 0, 0}), 0.05);
  EXPECT_TRUE(near(curved.primitives[0].points.front(), {0, 0, 0}));
  p->setToStraightLeader();
  // Turned off, or without room for two arrows on the first segment: none.
  p->disableArrowHead();
  KaGiRecordingDraw off;
  p->worldDraw(&off);
  EXPECT_EQ(kinds(off), "polyline");
  p->enableArrowHead();
  // This shortens the first segment to 3, less than the 4 that two arrows of length 2 need. The
  // arrowhead is enabled again beforehand, so only the lack of room can remove it.
  ASSERT_EQ(p->setVertexAt(0, {7, 0, 0}), eOk);
  KaGiRecordingDraw tight;
  p->worldDraw(&tight);
  EXPECT_EQ(kinds(tight), "polyline");
}

TEST_F(FillArrowDraw, AMultileaderDrawsLinesArrowsDoglegAndContent)
{
  KaDbMLeaderPtr p = KaDbMLeader::createObject();
  // Starts from the multileader's own context, so the fields not set here keep their defaults. The
  // same c is changed again further down for the block content.
  KaDbMLeader::Context c = p->contextData();
  c.arrowSize = 1.0;
  KaDbMLeader::Leader leader;
  leader.connection = KaGePoint3d(10, 5, 0);
  leader.doglegLength = 2.0;
  KaDbMLeader::LeaderLine line;
  line.points = {{0, 0, 0}, {5, 5, 0}};
  leader.lines = {line};
  c.leaders = {leader};
  c.hasText = true;
  c.text.contents = L"note";
  c.text.location = KaGePoint3d(12, 6, 0);
  c.textHeight = 1.0;
  ASSERT_EQ(p->setContextData(c), eOk);
  KaCmColor green;
  green.setColorIndex(3);
  p->setLeaderLineColor(green);
  append(m_model, p.get());
  KaGiRecordingDraw draw;
  EXPECT_TRUE(p->worldDraw(&draw));
  // The order is the leader line, its arrowhead, the dogleg and then the content. The dogleg runs
  // its length of 2 from the connection point (10, 5) to (12, 5).
  ASSERT_EQ(kinds(draw), "polyline polygon polyline polyline");
  EXPECT_EQ(draw.primitives[0].points, (std::vector<KaGePoint3d>{{0, 0, 0}, {5, 5, 0}, {10, 5, 0}}));
  EXPECT_TRUE(near(draw.primitives[1].points[0], {0, 0, 0}));
  EXPECT_EQ(draw.primitives[2].points, (std::vector<KaGePoint3d>{{10, 5, 0}, {12, 5, 0}}));
  EXPECT_EQ(draw.primitives[3].depth, 1); // the text's box
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(draw.primitives[i].color, green.entityColor()) << i; // the leader's colour
  // A curved leader passes through its points; block content draws the block's entities in place.
  const KaDbObjectId block = addBlock(L"TAG");
  KaDbCirclePtr pCircle = KaDbCircle::createObject();
  pCircle->setCenter({1, 0, 0});
  pCircle->setRadius(1.0);
  append(block, pCircle.get());
  // Its attribute definition shows through the multileader's text for it.
  KaDbAttributeDefinitionPtr pDefinition = KaDbAttributeDefinition::createObject();
  ASSERT_EQ(pDefinition->setTag(L"N"), eOk);
  pDefinition->setPosition({0, 2, 0});
  ASSERT_EQ(pDefinition->setHeight(1.0), eOk);
  pDefinition->setTextString(L"?");
  const KaDbObjectId definition = append(block, pDefinition.get());
  KaDbMLeader::BlockAttribute attribute;
  // The text is tied to the definition by object id, so the definition has to be added to the
  // block before the attribute can be filled in.
  attribute.definition = definition;
  attribute.text = L"42";
  p->setBlockAttributes({attribute});
  ASSERT_EQ(p->setLeaderLineType(KaDbMLeader::kSplineLeader), eOk);
  // The content changes from text to a block. The arrow and the dogleg remain, and the block's
  // circle and the attribute follow them as the last two primitives.
  c.hasText = false;
  c.hasBlock = true;
  c.block.block = block;
  c.block.location = KaGePoint3d(20, 0, 0);
  c.block.scale = KaGeVector3d(2, 2, 2);
  ASSERT_EQ(p->setContextData(c), eOk);
  KaGiRecordingDraw curved;
  p->worldDraw(&curved);
  ASSERT_EQ(kinds(curved), "polyline polygon polyline circle polyline");
  const auto& path = curved.primitives[0].points;
  EXPECT_GT(path.size(), 8u);
  EXPECT_LT(distanceToPath(path, {5, 5, 0}), 0.05);
  EXPECT_TRUE(near(path.front(), {0, 0, 0}));
  EXPECT_TRUE(near(path.back(), {10, 5, 0}));
  EXPECT_EQ(curved.primitives[3].depth, 1);
  // Block points are scaled and then moved to the block's location: the centre (1, 0) becomes (20
  // + 2 * 1, 0) = (22, 0).
  EXPECT_TRUE(near(curved.primitives[3].center, {22, 0, 0}));
  // The attribute's box starts where the definition was placed, twice as high.
  const auto& box = curved.primitives[4].points;
  EXPECT_EQ(curved.primitives[4].depth, 1);
  EXPECT_TRUE(near(box.front(), {20, 4, 0}));
  // The definition's position (0, 2) lands on (20, 4), and its height of 1 doubles to 2, so the
  // top of the box is at 4 + 2 = 6.
  EXPECT_NEAR(std::max_element(box.begin(), box.end(), [](auto& a, auto& b) { return a.y < b.y; })->y, 6.0, 1e-9);
}

TEST_F(FillArrowDraw, AMultilineDrawsTheCapsAndFillOfItsStyle)
{
  // Elements of colours 1 to 4 from the top down, a fill of colour 5.
  KaDbMlineStylePtr pNewStyle = KaDbMlineStyle::createObject();
  for (int k = 0; k < 4; ++k)
  {
    KaCmColor color;
    color.setColorIndex(KaInt16(k + 1));
    pNewStyle->addElement(1.5 - k, color, KaDbObjectId());
  }
  KaCmColor fill;
  fill.setColorIndex(5);
  pNewStyle->setFillColor(fill);
  const KaDbObjectId styleId = m_pDb->addKaDbObject(pNewStyle.get());
  pNewStyle.release();
  ASSERT_FALSE(styleId.isNull());
  // Four lines at 1.5, 0.5, -0.5, -1.5 along (0,0)-(10,0)-(10,10).
  const auto make = [&](int flags) {
    // The flags are set on the one style that all these multilines share, so each call changes it
    // for the earlier ones too. Every multiline is therefore drawn before the next is made.
    KaDbMlineStyle::cast(styleId.safeOpenObject(KaDb::kForWrite).get())->setFlags(flags);
    KaDbMlinePtr p = KaDbMline::createObject();
    p->setStyle(styleId);
    for (const auto& [at, direction, miter] :
         {std::tuple(KaGePoint3d(0, 0, 0), KaGeVector3d(1, 0, 0), KaGeVector3d(0, 1, 0)),
          std::tuple(KaGePoint3d(10, 0, 0), KaGeVector3d(0, 1, 0), KaGeVector3d(-1, 1, 0)),
          std::tuple(KaGePoint3d(10, 10, 0), KaGeVector3d(0, 1, 0), KaGeVector3d(-1, 0, 0))})
    {
      KaDbMline::Vertex v;
      v.position = at;
      v.direction = direction;
      v.miter = miter;
      // One list for each style element, holding its distance along the miter vector. The miter at
      // the corner is (-1, 1) and not of unit length, so that a distance of 1.5 along it still
      // lies 1.5 away from both segments.
      v.params = {{1.5}, {0.5}, {-0.5}, {-1.5}};
      v.fillParams = {{}, {}, {}, {}};
      p->appendVertex(v);
    }
    return p;
  };
  struct Case
  {
    int flags;
    const char* kinds;
  };
  // Square caps add a line at each end. The round start cap is a single arc over the outermost
  // lines, and the inner arcs join the two middle lines with one more. The fill comes before the
  // lines, one polygon for each of the two segments. Showing miters adds one line, at the only
  // corner.
  const Case cases[] = {
      {0, "polyline polyline polyline polyline"},
      {KaDbMlineStyle::kStartSquareCap | KaDbMlineStyle::kEndSquareCap,
       "polyline polyline polyline polyline polyline polyline"},
      {KaDbMlineStyle::kStartRoundCap | KaDbMlineStyle::kEndInnerArcs, "polyline polyline polyline polyline arc arc"},
      {KaDbMlineStyle::kFillOn, "polygon polygon polyline polyline polyline polyline"},
      {KaDbMlineStyle::kShowMiters, "polyline polyline polyline polyline polyline"},
  };
  for (const Case& c : cases)
  {
    KaDbMlinePtr p = make(c.flags);
    KaGiRecordingDraw draw;
    EXPECT_TRUE(p->worldDraw(&draw)) << c.flags;
    EXPECT_EQ(kinds(draw), c.kinds) << c.flags;
    for (const auto& q : draw.primitives)
      ASSERT_TRUE(q.kind == "arc" || q.color.has_value()); // the recording keeps no colour of arcs
    // Skips the two fill polygons, so that first + k is the line of element k, whose colour index
    // is k + 1.
    const std::size_t first = c.flags & KaDbMlineStyle::kFillOn ? 2 : 0;
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_EQ(draw.primitives[first + k].color->colorIndex(), KaInt16(k + 1)) << c.flags;
    if (first)
      EXPECT_EQ(draw.primitives[0].color->colorIndex(), 5);
    // A polyline beyond the four element lines is a cap or a miter, and it takes the multiline's
    // own colour, not that of an element.
    if (draw.primitives.size() > first + 4 && draw.primitives.back().kind == "polyline")
      EXPECT_EQ(*draw.primitives.back().color, p->entityColor()) << c.flags;
  }
  // The start line joins the outermost lines across; the start half circle bulges back, the inner end arc
  // forward.
  KaGiRecordingDraw square;
  make(KaDbMlineStyle::kStartSquareCap)->worldDraw(&square);
  EXPECT_EQ(square.primitives.back().points, (std::vector<KaGePoint3d>{{0, 1.5, 0}, {0, -1.5, 0}}));
  KaGiRecordingDraw arcs;
  make(KaDbMlineStyle::kStartRoundCap | KaDbMlineStyle::kEndInnerArcs)->worldDraw(&arcs);
  const auto& start = arcs.primitives[4];
  EXPECT_EQ(start.center, KaGePoint3d(0, 0, 0));
  EXPECT_DOUBLE_EQ(start.radius, 1.5);
  // The Z axis crossed with the start vector is that vector turned a quarter counter-clockwise,
  // which for a half circle running that way points at its middle. A negative x lies behind the
  // start, as the first segment runs along +x. The same test at the end looks for a positive y, as
  // the last segment runs along +y.
  EXPECT_LT(KaGeVector3d::kZAxis.crossProduct(start.startVector).x, 0.0);
  const auto& inner = arcs.primitives[5];
  EXPECT_TRUE(near(inner.center, {10, 10, 0}));
  EXPECT_DOUBLE_EQ(inner.radius, 0.5);
  EXPECT_GT(KaGeVector3d::kZAxis.crossProduct(inner.startVector).y, 0.0);
  // The miter at the corner joins the outermost lines there.
  KaGiRecordingDraw mitered;
  make(KaDbMlineStyle::kShowMiters)->worldDraw(&mitered);
  // The corner (10, 0) plus 1.5 and -1.5 times the miter (-1, 1) gives (8.5, 1.5) and (11.5,
  // -1.5).
  EXPECT_EQ(mitered.primitives.back().points, (std::vector<KaGePoint3d>{{8.5, 1.5, 0}, {11.5, -1.5, 0}}));
  // Suppressed by the multiline: no caps.
  KaDbMlinePtr pBare = make(KaDbMlineStyle::kStartSquareCap);
  // The flag is added to those already set, so nothing else about the multiline changes. The style
  // still asks for the start cap, and only the four lines remain.
  pBare->setFlags(pBare->flags() | KaDbMline::kNoStartCaps);
  KaGiRecordingDraw bare;
  pBare->worldDraw(&bare);
  EXPECT_EQ(kinds(bare), "polyline polyline polyline polyline");
}
