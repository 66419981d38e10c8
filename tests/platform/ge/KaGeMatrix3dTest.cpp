/*
 * Checks the matrix, point and vector arithmetic against results worked out by hand. A table of
 * transforms is applied to a point and a vector and then undone by the inverse; further tests fix
 * the order of multiplication, the handling of singular matrices and the tolerance of comparisons.
 * The vector tests cover products, lengths, perpendiculars and signed angles. Results that carry
 * rounding, such as those of a quarter turn, are compared with a tolerance and not bit by bit.
 */
#include "KaError.h"
#include "KaGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
const double kHalfPi = std::numbers::pi / 2.0;

TEST(KaGeMatrix3d, DefaultIsIdentityAndLeavesPointsAlone)
{
  KaGeMatrix3d m;
  EXPECT_TRUE(m.isIdentity());
  KaGePoint3d p(1.5, -2.0, 3.0);
  EXPECT_EQ(m * p, p);
}

// The same matrix acts on both inputs: the point takes the translation, the vector only the linear
// part.
struct TransformCase
{
  const char* name;
  KaGeMatrix3d m;
  KaGePoint3d point, expectedPoint;
  KaGeVector3d vector, expectedVector;
};

TEST(KaGeMatrix3d, TransformsPointsWithTranslationAndVectorsWithout)
{
  // Scaling by 2 about (1,0,0) doubles the offset (1,1,0) of the point (2,1,0) and gives (3,2,0).
  // About the axis through (1,1,0), the point (2,1,5) has the offset (1,0), which turns into (0,1)
  // and gives (1,2,5).
  const TransformCase cases[] = {
      {"translation", KaGeMatrix3d::translation({1, 2, 3}), {1, 1, 1}, {2, 3, 4}, {1, 1, 1}, {1, 1, 1}},
      {"scaling about a centre", KaGeMatrix3d::scaling(2.0, {1, 0, 0}), {2, 1, 0}, {3, 2, 0}, {1, 1, 0}, {2, 2, 0}},
      {"quarter turn about z", KaGeMatrix3d::rotation(kHalfPi, KaGeVector3d::kZAxis), {1, 0, 0}, {0, 1, 0},
       {0, 1, 0}, {-1, 0, 0}},
      {"quarter turn about a shifted axis", KaGeMatrix3d::rotation(kHalfPi, KaGeVector3d::kZAxis, {1, 1, 0}),
       {2, 1, 5}, {1, 2, 5}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaGePoint3d p = c.point;
    EXPECT_TRUE(p.transformBy(c.m).isEqualTo(c.expectedPoint));
    KaGeVector3d v = c.vector;
    EXPECT_TRUE(v.transformBy(c.m).isEqualTo(c.expectedVector));
    // The inverse undoes the transform.
    EXPECT_TRUE((c.m.inverse() * c.expectedPoint).isEqualTo(c.point));
    EXPECT_TRUE((c.m * c.m.inverse()).isIdentity());
  }
}

TEST(KaGeMatrix3d, ProductAppliesRightOperandFirst)
{
  KaGeMatrix3d move = KaGeMatrix3d::translation({10, 0, 0});
  KaGeMatrix3d turn = KaGeMatrix3d::rotation(kHalfPi, KaGeVector3d::kZAxis);
  // Turn first, then move: (1,0,0) -> (0,1,0) -> (10,1,0).
  EXPECT_TRUE(((move * turn) * KaGePoint3d(1, 0, 0)).isEqualTo({10, 1, 0}));
  // Move first, then turn: (1,0,0) -> (11,0,0) -> (0,11,0).
  EXPECT_TRUE(((turn * move) * KaGePoint3d(1, 0, 0)).isEqualTo({0, 11, 0}));
  KaGeMatrix3d m = turn;
  EXPECT_TRUE(m.preMultBy(move).isEqualTo(move * turn));
  // Set back to the plain turn, because preMultBy() has changed m in place.
  m = turn;
  EXPECT_TRUE(m.postMultBy(move).isEqualTo(turn * move));
}

TEST(KaGeMatrix3d, SingularMatrixHasNoInverse)
{
  KaGeMatrix3d flat = KaGeMatrix3d::scaling(0.0);
  EXPECT_TRUE(flat.isSingular());
  EXPECT_DOUBLE_EQ(flat.det(), 0.0);
  // Filled with a recognisable value, so the check after the failed call can tell that inverse()
  // left its output alone.
  KaGeMatrix3d untouched = KaGeMatrix3d::translation({1, 2, 3});
  EXPECT_FALSE(flat.inverse(untouched, 1e-12));
  EXPECT_TRUE(untouched.isEqualTo(KaGeMatrix3d::translation({1, 2, 3})));
  try
  {
    // This form has no return flag to report failure with, so it throws.
    flat.inverse();
    FAIL() << "no exception";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  // The determinant is the volume factor: 2 * 2 * 2 = 8.
  EXPECT_DOUBLE_EQ(KaGeMatrix3d::scaling(2.0).det(), 8.0);
}

TEST(KaGeMatrix3d, EqualityHonoursTolerance)
{
  KaGeMatrix3d a, b;
  // Element (0, 3) is the x translation. An offset of 1e-12 is within the default tolerance, 1e-6
  // is outside it but inside the explicit 1e-5.
  b(0, 3) = 1e-12;
  EXPECT_TRUE(a.isEqualTo(b));
  b(0, 3) = 1e-6;
  EXPECT_FALSE(a.isEqualTo(b));
  EXPECT_TRUE(a.isEqualTo(b, KaGeTol(1e-5, 1e-5)));
}

TEST(KaGeVector3d, ProductsLengthAndNormal)
{
  KaGeVector3d x = KaGeVector3d::kXAxis, y = KaGeVector3d::kYAxis;
  EXPECT_TRUE(x.crossProduct(y).isEqualTo(KaGeVector3d::kZAxis));
  EXPECT_DOUBLE_EQ(x.dotProduct(y), 0.0);
  EXPECT_DOUBLE_EQ(KaGeVector3d(3, 4, 0).length(), 5.0);
  EXPECT_TRUE(KaGeVector3d(0, 0, 7).normal().isEqualTo(KaGeVector3d::kZAxis));
  // A zero vector has no direction, so normal() yields a zero vector again.
  EXPECT_TRUE(KaGeVector3d().normal().isZeroLength());
  EXPECT_DOUBLE_EQ((KaGePoint3d(1, 1, 1) - KaGePoint3d(1, 4, 5)).length(), 5.0);
  EXPECT_DOUBLE_EQ(KaGePoint3d(1, 1, 1).distanceTo({1, 4, 5}), 5.0);
}

TEST(KaGeVector3d, PerpendicularTestsPerpVectorAndAngle)
{
  const KaGeVector3d x = KaGeVector3d::kXAxis, y = KaGeVector3d::kYAxis, z = KaGeVector3d::kZAxis;
  EXPECT_TRUE(x.isPerpendicularTo(KaGeVector3d(0, 3, 0)));
  EXPECT_FALSE(x.isPerpendicularTo(KaGeVector3d(1, 1, 0)));
  // The dot product with a zero vector is 0, yet it does not count as perpendicular.
  EXPECT_FALSE(x.isPerpendicularTo(KaGeVector3d()));
  // The arbitrary-axis choice: world Y crossed near the Z axis, world Z elsewhere.
  EXPECT_TRUE(z.perpVector().isEqualTo(x));
  EXPECT_TRUE(x.perpVector().isEqualTo(y));
  EXPECT_TRUE(KaGeVector3d(2, 3, 4).perpVector().isPerpendicularTo(KaGeVector3d(2, 3, 4)));
  // The angle is counted counterclockwise about the reference vector, so reversing that vector
  // turns 90 degrees into 270.
  EXPECT_NEAR(x.angleTo(y, z), 3.14159265358979323846 / 2, 1e-12);
  EXPECT_NEAR(x.angleTo(y, -z), 3 * 3.14159265358979323846 / 2, 1e-12);
}
} // namespace
