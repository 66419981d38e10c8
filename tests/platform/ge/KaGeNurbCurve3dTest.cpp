/*
 * Tests the NURBS curve from construction to use: evaluation at a parameter, validity, sampling
 * into a polyline, interpolation through fit points, planarity and transforms. Expected points are
 * worked by hand where the curve is simple. Elsewhere the curve is checked against its own sampled
 * polyline, with toPolyline() measuring how far a point lies from it. Invalid input is expected to
 * give a curve that reports itself invalid, not an exception.
 */
#include "KaGeMatrix3d.h"
#include "KaGeNurbCurve3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
bool near(const KaGePoint3d& a, const KaGePoint3d& b, double tol = 1e-9)
{
  return a.distanceTo(b) <= tol;
}

// Distance from a point to the nearest chord of a polyline.
double toPolyline(const std::vector<KaGePoint3d>& poly, const KaGePoint3d& p)
{
  // A polyline of fewer than two points has no chord and leaves this infinite, so the tolerance
  // checks fail instead of passing by accident.
  double best = HUGE_VAL;
  for (std::size_t i = 0; i + 1 < poly.size(); ++i)
  {
    const KaGeVector3d d = poly[i + 1] - poly[i];
    const double len2 = d.dotProduct(d);
    // Projects p onto the chord and clamps to its ends. For the chord (0,0)-(2,0) and p = (3,1), 6
    // / 4 = 1.5 becomes 1 and the distance is taken to (2,0). A chord of no length uses its start,
    // which avoids dividing by zero.
    const double t = len2 > 0 ? std::clamp((p - poly[i]).dotProduct(d) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, p.distanceTo(poly[i] + d * t));
  }
  return best;
}

TEST(GeNurbCurve, EvaluatesHandWorkedCurves)
{
  // Quadratic Bezier (0,0), (1,2), (2,0): at 1/2 the point (1, 1).
  const KaGeNurbCurve3d bezier(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}});
  ASSERT_TRUE(bezier.isValid());
  EXPECT_TRUE(near(bezier.evalPoint(0.5), {1, 1, 0}));
  EXPECT_TRUE(near(bezier.evalPoint(-3.0), {0, 0, 0})); // clamped to the domain
  // A quarter circle as a rational quadratic: weights 1, sqrt(1/2), 1; its middle at 45 degrees.
  const KaGeNurbCurve3d arc(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, std::sqrt(0.5), 1});
  EXPECT_TRUE(arc.isRational());
  // At 1/2 the weighted factors are 0.25, 0.5 * 0.7071 = 0.3536 and 0.25, with the sum 0.8536; x
  // is (0.25 + 0.3536) / 0.8536 = 0.7071, and y is the same by symmetry.
  EXPECT_TRUE(near(arc.evalPoint(0.5), {std::sqrt(0.5), std::sqrt(0.5), 0}));
  const KaGeExtents3d box = arc.extents();
  EXPECT_TRUE(near(box.minPoint(), {0, 0, 0}, 1e-6) && near(box.maxPoint(), {1, 1, 0}, 1e-6));
}

TEST(GeNurbCurve, RefusesWhatIsNoCurve)
{
  // A valid curve needs a degree of at least 1, points + degree + 1 knots that do not fall and
  // span a domain, and either no weights or a positive one for each point. In the first row, 3
  // points of degree 2 need 6 knots and get 4.
  const struct
  {
    const char* name;
    KaGeNurbCurve3d curve;
  } rows[] = {
      {"knots short", KaGeNurbCurve3d(2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})},
      {"knots falling", KaGeNurbCurve3d(1, {0, 0, 1, 0.5}, {{0, 0, 0}, {1, 0, 0}})},
      {"no domain", KaGeNurbCurve3d(1, {0, 0, 0, 0}, {{0, 0, 0}, {1, 0, 0}})},
      {"weight zero", KaGeNurbCurve3d(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, {1, 0})},
      {"weights short", KaGeNurbCurve3d(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, {1})},
      {"degree zero", KaGeNurbCurve3d(0, {0, 1}, {{0, 0, 0}})},
  };
  for (const auto& row : rows)
  {
    EXPECT_FALSE(row.curve.isValid()) << row.name;
    EXPECT_TRUE(row.curve.sample(0.1).empty()) << row.name;
  }
  // Coinciding fit points span no length, so there is nothing to interpolate.
  EXPECT_FALSE(KaGeNurbCurve3d::interpolate({{1, 1, 1}, {1, 1, 1}}).isValid());
}

TEST(GeNurbCurve, SamplesWithinTolerance)
{
  // A rational cubic with uneven weights and an inner knot at 1, so the sampling has to cope with
  // two spans over the domain 0..2.
  const KaGeNurbCurve3d curve(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                              {{0, 0, 0}, {1, 3, 0}, {2, -3, 1}, {3, 3, 0}, {4, 0, 0}}, {1, 2, 1, 0.5, 1});
  for (double tol : {0.1, 0.01, 0.001})
  {
    const std::vector<KaGePoint3d> poly = curve.sample(tol);
    EXPECT_TRUE(near(poly.front(), curve.evalPoint(0)) && near(poly.back(), curve.evalPoint(2)));
    // Probes the curve at 201 parameters 0.01 apart, between the sampled points as well; the
    // factor 1.01 allows one percent over the tolerance.
    for (int i = 0; i <= 200; ++i)
      EXPECT_LE(toPolyline(poly, curve.evalPoint(2.0 * i / 200)), tol * 1.01) << tol << " " << i;
  }
}

TEST(GeNurbCurve, InterpolatesFitPointsAndTangents)
{
  const std::vector<KaGePoint3d> fit = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
  for (bool tangents : {false, true})
  {
    const KaGeNurbCurve3d c = tangents ? KaGeNurbCurve3d::interpolate(fit, {0, 1, 0}, {0, -1, 0})
                                       : KaGeNurbCurve3d::interpolate(fit);
    ASSERT_TRUE(c.isValid());
    // Sampled ten times finer than the 1e-6 allowed below, so the chords' own deviation cannot
    // fail a fit point that lies on the curve.
    const std::vector<KaGePoint3d> poly = c.sample(1e-7);
    for (const KaGePoint3d& p : fit)
      EXPECT_LT(toPolyline(poly, p), 1e-6);
    if (tangents)
    {
      // Leaving the first point straight up: the first control step is along y.
      const KaGeVector3d step = c.controlPoints()[1] - c.controlPoints()[0];
      EXPECT_NEAR(step.x, 0.0, 1e-9);
      EXPECT_GT(step.y, 0.0);
    }
  }
  // Very many points: the chain through them (each a point of the curve).
  std::vector<KaGePoint3d> many;
  for (int i = 0; i < 2000; ++i)
    many.emplace_back(i, std::sin(i * 0.01), 0.0);
  const KaGeNurbCurve3d chain = KaGeNurbCurve3d::interpolate(many);
  ASSERT_TRUE(chain.isValid());
  // The chain's parameter advances by one from point to point, so 1234.0 falls on the point with
  // that index.
  EXPECT_TRUE(near(chain.evalPoint(1234.0), many[1234]));
  // Two points make a straight line.
  const KaGeNurbCurve3d line = KaGeNurbCurve3d::interpolate({{0, 0, 0}, {2, 2, 0}});
  EXPECT_TRUE(near(line.evalPoint(0.5), {1, 1, 0}));
}

TEST(GeNurbCurve, PlanesAndTransforms)
{
  KaGeNurbCurve3d curve(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}});
  KaGeVector3d normal;
  EXPECT_TRUE(curve.isPlanar(normal));
  // The sign of the normal is left open, so only its size along the axis is compared.
  EXPECT_NEAR(std::fabs(normal.z), 1.0, 1e-12);
  // A quarter turn about x takes y to z: the middle point (1,1,0) moves to (1,0,1), and the normal
  // swings from the z axis to the y axis.
  curve.transformBy(KaGeMatrix3d::rotation(std::acos(-1.0) / 2, {1, 0, 0}));
  EXPECT_TRUE(near(curve.evalPoint(0.5), {1, 0, 1}));
  EXPECT_TRUE(curve.isPlanar(normal));
  EXPECT_NEAR(std::fabs(normal.y), 1.0, 1e-12);
  // Degree 1 makes the curve its own control polygon; the first three points lie in z = 0 and the
  // fourth leaves that plane.
  const KaGeNurbCurve3d twisted(1, {0, 0, 1, 2, 3, 3}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}});
  EXPECT_FALSE(twisted.isPlanar(normal));
}
} // namespace
