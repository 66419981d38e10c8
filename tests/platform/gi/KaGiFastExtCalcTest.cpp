#include "KaGiDrawable.h"
#include "KaGiFastExtCalc.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace
{
bool near(const KaGePoint3d& a, const KaGePoint3d& b)
{
  return a.distanceTo(b) <= 1e-9;
}

KaGeMatrix3d stretched(double sx)
{
  KaGeMatrix3d m;
  m(0, 0) = sx;
  return m;
}

// A drawable that draws what the test gives it.
class ShapeBase : public KaGiDrawable
{
public:
  explicit ShapeBase(std::function<void(KaGiGeometry&)> f) : m_f(std::move(f)) {}
  bool worldDraw(KaGiWorldDraw* pWd) const override
  {
    m_f(pWd->geometry());
    return true;
  }

private:
  std::function<void(KaGiGeometry&)> m_f;
};
using Shape = KaStaticRxObject<ShapeBase>;

TEST(KaGiFastExtCalc, NothingDrawnIsNoBox)
{
  KaGiFastExtCalc calc;
  EXPECT_FALSE(calc.extents().isValid());
  calc.drawEntity(nullptr);
  EXPECT_FALSE(calc.extents().isValid());
}

// A drawer with no mesh of its own takes a mesh as its cells; a mesh of one row or column has none.
TEST(KaGiFastExtCalc, AMeshIsDrawnAsItsCells)
{
  const KaGePoint3d grid[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {0, 3, 0}, {1, 3, 0}, {2, 3, -1}};
  KaGiFastExtCalc calc;
  EXPECT_FALSE(calc.mesh(2, 3, grid));
  EXPECT_TRUE(near(calc.extents().minPoint(), KaGePoint3d(0, 0, -1)));
  EXPECT_TRUE(near(calc.extents().maxPoint(), KaGePoint3d(2, 3, 1)));
  KaGiFastExtCalc line;
  line.mesh(1, 3, grid);
  EXPECT_FALSE(line.extents().isValid());
}

TEST(KaGiFastExtCalc, ArcsAddTheirExactBox)
{
  const double pi = std::numbers::pi;
  const struct
  {
    const char* name;
    KaGeMatrix3d xform;
    double sweep;
    KaGePoint3d min, max;
  } cases[] = {
      // A quarter from +x to +y.
      {"quarter", KaGeMatrix3d::kIdentity, pi / 2, {0, 0, 0}, {1, 1, 0}},
      // Clockwise the other way round: three quarters missing the first one.
      {"clockwise", KaGeMatrix3d::kIdentity, -pi / 2, {0, -1, 0}, {1, 0, 0}},
      {"full", KaGeMatrix3d::kIdentity, 2 * pi, {-1, -1, 0}, {1, 1, 0}},
      // Scaled three times along x: an ellipse, its box follows.
      {"stretched", stretched(3.0), 2 * pi, {-3, -1, 0}, {3, 1, 0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaGiFastExtCalc calc;
    calc.pushModelTransform(c.xform);
    calc.circularArc(KaGePoint3d::kOrigin, 1.0, KaGeVector3d::kZAxis, KaGeVector3d::kXAxis, c.sweep);
    calc.popModelTransform();
    EXPECT_TRUE(near(calc.extents().minPoint(), c.min));
    EXPECT_TRUE(near(calc.extents().maxPoint(), c.max));
  }
}

TEST(KaGiFastExtCalc, NestedDrawablesTakeTheTransform)
{
  Shape inner([](KaGiGeometry& g) {
    const KaGePoint3d points[2] = {{0, 0, 0}, {1, 1, 0}};
    g.polyline(2, points);
  });
  Shape outer([&](KaGiGeometry& g) {
    g.pushModelTransform(KaGeMatrix3d::translation({10, 0, 0}));
    g.draw(&inner);
    g.popModelTransform();
    g.circle({0, 0, 0}, 1.0, KaGeVector3d::kZAxis);
  });
  KaGiFastExtCalc calc;
  calc.drawEntity(&outer);
  EXPECT_TRUE(near(calc.extents().minPoint(), {-1, -1, 0}));
  EXPECT_TRUE(near(calc.extents().maxPoint(), {11, 1, 0}));
}
} // namespace
