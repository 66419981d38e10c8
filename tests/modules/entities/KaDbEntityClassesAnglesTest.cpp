#include "KaDbEntityFilingSteps.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

// The degrees an angle is written in: the shortest text among the doubles next to the plain product that
// read back as the same radians, whatever shortcut finds it.
namespace
{
// Every candidate tried, each by its text.
double shortestDegrees(double radians)
{
  const double plain = radians * (180.0 / std::numbers::pi);
  if (!std::isfinite(plain))
    return plain;
  double best = plain;
  int bestLength = 1000;
  const auto consider = [&](double candidate) {
    if (kaEntityRadians(candidate) != radians)
      return;
    char text[32];
    const int length = static_cast<int>(std::to_chars(text, text + sizeof text, candidate).ptr - text);
    if (length < bestLength)
    {
      best = candidate;
      bestLength = length;
    }
  };
  consider(plain);
  double below = plain, above = plain;
  for (int step = 1; step < 4 && bestLength > 1; ++step)
  {
    below = std::nextafter(below, -HUGE_VAL);
    above = std::nextafter(above, HUGE_VAL);
    consider(below);
    consider(above);
  }
  return best;
}

void expectSame(double radians)
{
  const double got = kaEntityDegrees(radians);
  const double want = shortestDegrees(radians);
  if (std::isnan(want))
    EXPECT_TRUE(std::isnan(got)) << radians;
  else
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << radians;
}
} // namespace

TEST(EntityAngles, DegreesAreTheShortestNeighbourThatReadsBack)
{
  const double fixed[] = {0.0,     -0.0,          1.0,           -1.0,     std::numbers::pi, 0.5,
                          1e-310,  -1e-310,       4.9e-324,      DBL_MIN,  1e-300,           DBL_MAX,
                          -DBL_MAX, DBL_MAX / 100, HUGE_VAL,     -HUGE_VAL, NAN,             1e17};
  for (double radians : fixed)
    expectSame(radians);
  // Angles as files give them: whole and short degrees, and degrees of every digit.
  std::mt19937_64 random(14);
  std::uniform_real_distribution<double> degrees(-720.0, 720.0);
  for (int i = 0; i < 20000; ++i)
  {
    const double any = degrees(random);
    expectSame(kaEntityRadians(any));
    expectSame(kaEntityRadians(std::round(any * 1000.0) / 1000.0));
    expectSame(kaEntityRadians(std::round(any)));
  }
}
