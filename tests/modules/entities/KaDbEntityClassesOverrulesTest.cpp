/*
 * Checks that an overrule registered for the line class steps in front of a line's transform and
 * extents, and only while the global overruling switch is on. Pin and Widen stand in for real
 * overrules: one can refuse the call, the other lets the line answer and then alters the result.
 * Each is added by address, used with the switch on, and removed before the test's local object
 * goes away. A circle is also tried with no overrule added, to check its own refusal.
 */
#include "KaDbCircle.h"
#include "KaDbGeometryOverrule.h"
#include "KaDbLine.h"
#include "KaDbTransformOverrule.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

// The transform and geometry overrules reach the module's own entities before their own operations.
namespace
{
// Refuses to move what it applies to while told to; else goes on to the entity.
class Pin : public KaDbTransformOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return true; }
  KaResult transformBy(KaDbEntity* pSubject, const KaGeMatrix3d& xform) override
  {
    // Counted before the decision, so refused calls are included.
    ++asked;
    return pinned ? eNotApplicable : KaDbTransformOverrule::transformBy(pSubject, xform);
  }
  bool pinned = true;
  int asked = 0;
};

// Widens the box of what it applies to by one unit down.
class Widen : public KaDbGeometryOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return true; }
  KaResult getGeomExtents(const KaDbEntity* pSubject, KaGeExtents3d& extents) override
  {
    const KaResult result = KaDbGeometryOverrule::getGeomExtents(pSubject, extents);
    // The box must already hold the line's own extents, as the new point is taken from its lowest
    // corner: (0,0,0) adds (0,0,-1), and the top corner stays.
    extents.addPoint(extents.minPoint() - KaGeVector3d(0, 0, 1));
    return result;
  }
};

class EntityOverrules : public KaEntityClassTest
{
protected:
  void TearDown() override
  {
    // The switch is shared by all tests, and the extents test leaves it on, so it is cleared here
    // for whichever test runs next.
    KaRxOverrule::setIsOverruling(false);
    KaEntityClassTest::TearDown();
  }
};
} // namespace

TEST_F(EntityOverrules, ATransformOverruleComesBeforeTheLinesOwnTransform)
{
  KaStaticRxObject<Pin> pin;
  ASSERT_TRUE(KaDbTransformOverrule::addOverrule(KaDbLine::desc(), &pin));
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setEndPoint({1, 0, 0});
  const KaGeMatrix3d move = KaGeMatrix3d::translation({0, 5, 0});

  KaRxOverrule::setIsOverruling(true);
  EXPECT_EQ(pLine->transformBy(move), eNotApplicable);
  EXPECT_TRUE(kaNear(pLine->startPoint(), {0, 0, 0}));
  // A copy is moved through the same overrule, and refused with it.
  KaDbEntityPtr pCopy;
  EXPECT_EQ(pLine->getTransformedCopy(move, pCopy), eNotApplicable);
  EXPECT_TRUE(pCopy.isNull());
  pin.pinned = false;
  EXPECT_EQ(pLine->transformBy(move), eOk);
  EXPECT_TRUE(kaNear(pLine->startPoint(), {0, 5, 0}));
  // Two refusals, one of them through the copy, and one move that went ahead.
  EXPECT_EQ(pin.asked, 3);

  KaRxOverrule::setIsOverruling(false);
  pin.pinned = true;
  // Pinned again, yet the line moves: with the switch off the overrule is not asked, so the count
  // stays at 3 and y goes from 5 to 10.
  EXPECT_EQ(pLine->transformBy(move), eOk);
  EXPECT_TRUE(kaNear(pLine->endPoint(), {1, 10, 0}));
  EXPECT_EQ(pin.asked, 3);
  EXPECT_TRUE(KaDbTransformOverrule::removeOverrule(KaDbLine::desc(), &pin));
}

TEST_F(EntityOverrules, ACircleStillRefusesANonUniformMatrix)
{
  KaDbCirclePtr pCircle = KaDbCircle::createObject();
  pCircle->setRadius(1.0);
  KaGeMatrix3d stretch;
  // Stretching X alone would turn the circle into an ellipse, which a single radius cannot
  // describe.
  stretch(0, 0) = 3.0;
  EXPECT_NE(pCircle->transformBy(stretch), eOk);
  EXPECT_DOUBLE_EQ(pCircle->radius(), 1.0);
}

TEST_F(EntityOverrules, AGeometryOverruleComesBeforeTheLinesOwnExtents)
{
  KaStaticRxObject<Widen> widen;
  ASSERT_TRUE(KaDbGeometryOverrule::addOverrule(KaDbLine::desc(), &widen));
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setEndPoint({2, 3, 0});
  KaGeExtents3d box;
  // The overrule is already registered, but has no effect until the switch is on.
  ASSERT_EQ(pLine->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, 0, 0}));
  KaRxOverrule::setIsOverruling(true);
  // A fresh box keeps the first answer from mixing into the second.
  box = KaGeExtents3d();
  ASSERT_EQ(pLine->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, 0, -1}) && kaNear(box.maxPoint(), {2, 3, 0}));
  EXPECT_TRUE(KaDbGeometryOverrule::removeOverrule(KaDbLine::desc(), &widen));
}
