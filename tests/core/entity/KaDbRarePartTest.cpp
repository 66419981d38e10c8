/*
 * Exercises a holder that keeps a part only while some value in it is off its default. The setters
 * tell the holder whether the new value is off the default and how to store it, and the part's
 * isDefault decides afterwards whether it can go.
 */
#include "KaDbRarePart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct Part
{
  double scale = 1.0;
  double angle = 0.0;
  // Has to compare as the setters do. With == here, an angle of -0.0 would make the part and lose
  // it again at once.
  bool isDefault() const { return kaSameBits(scale, 1.0) && kaSameBits(angle, 0.0); }
};

void setScale(KaDbRarePart<Part>& rare, double v)
{
  rare.change(!kaSameBits(v, 1.0), [&](Part& part) { part.scale = v; });
}

void setAngle(KaDbRarePart<Part>& rare, double v)
{
  rare.change(!kaSameBits(v, 0.0), [&](Part& part) { part.angle = v; });
}
} // namespace

TEST(KaDbRarePart, MadeOffTheDefaultsAndDroppedBackAtThem)
{
  KaDbRarePart<Part> rare;
  EXPECT_FALSE(rare);
  setScale(rare, 1.0);
  EXPECT_EQ(rare.get(), nullptr) << "a default set makes nothing";
  setScale(rare, 2.0);
  setAngle(rare, 0.5);
  ASSERT_TRUE(rare);
  setScale(rare, 1.0);
  ASSERT_TRUE(rare) << "the angle still off its default";
  EXPECT_EQ(rare.get()->angle, 0.5);
  setAngle(rare, 0.0);
  EXPECT_FALSE(rare);
}

// Bits decide: -0.0 and NaN are not the defaults they compare equal or unequal to.
TEST(KaDbRarePart, DefaultsComparedByBits)
{
  EXPECT_TRUE(kaSameBits(0.0, 0.0));
  EXPECT_FALSE(kaSameBits(-0.0, 0.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(kaSameBits(nan, nan));
  KaDbRarePart<Part> rare;
  setAngle(rare, -0.0);
  ASSERT_TRUE(rare);
  // -0.0 == 0.0 is true, so only the sign bit can show that the value was kept.
  EXPECT_TRUE(std::signbit(rare.get()->angle));
}

TEST(KaDbRarePart, CopyIsItsOwnAndMadeIsKept)
{
  KaDbRarePart<Part> rare;
  setScale(rare, 3.0);
  KaDbRarePart<Part> copy;
  copy.copyFrom(rare);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), rare.get());
  EXPECT_EQ(copy.get()->scale, 3.0);
  // Copying from an empty holder drops the part already held.
  copy.copyFrom(KaDbRarePart<Part>());
  EXPECT_FALSE(copy);
  // Made for a value the part's test does not see: no drop follows.
  KaDbRarePart<Part> made;
  made.made();
  EXPECT_TRUE(made);
}
