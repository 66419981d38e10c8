/*
 * Sends transforms, copies, explode and drag questions to a test entity, with and without
 * overrules registered for its class. The base entity sorts matrices into those it merely does not
 * apply and those it refuses as distorting, and an overrule that accepts a matrix itself answers
 * before that test is reached. The overrules are stack objects, so each one registered is removed
 * again within its test.
 */
#include "KaDbTransformOverrule.h"
#include "KaGeMatrix3d.h"
#include "KaOverruleFixture.h"
#include "KaStaticRxObject.h"

#include <numbers>

// Transforms, transformed copies, explode and drag behaviour of an entity through the transform
// overrules, and what a base entity answers of its own.
namespace
{
// Counts what it is asked; takes every transform itself when told to, else goes on.
class CountMoves : public KaDbTransformOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return applies; }
  KaResult transformBy(KaDbEntity* pSubject, const KaGeMatrix3d& xform) override
  {
    ++asked;
    // With acceptAll the entity's matrix test is bypassed, as the base is not called. Otherwise
    // the request goes on to the next overrule or to the entity.
    return acceptAll ? eOk : KaDbTransformOverrule::transformBy(pSubject, xform);
  }
  KaResult explode(const KaDbEntity* pSubject, KaDbEntityPtrArray& pieces) override
  {
    ++asked;
    return KaDbTransformOverrule::explode(pSubject, pieces);
  }
  bool hideMeForDragging(const KaDbEntity* pSubject) override
  {
    ++asked;
    // Reversed on the way back: the entity's false turns true after one overrule and false again
    // after two, which gives the hidden column of the table below.
    return !KaDbTransformOverrule::hideMeForDragging(pSubject);
  }
  bool applies = true;
  bool acceptAll = false;
  int asked = 0;
};

using TransformOverrules = KaOverruleTest;

KaGeMatrix3d nonUniformScaling()
{
  KaGeMatrix3d m;
  // The matrix starts as the identity, so x is doubled while y and z keep their length.
  m(0, 0) = 2.0;
  return m;
}
} // namespace

TEST_F(TransformOverrules, TheOverrulesComeFirstWhileOverrulingIsOn)
{
  KaStaticRxObject<CountMoves> first;
  KaStaticRxObject<CountMoves> second;
  ASSERT_TRUE(addBoth(first, second));
  KaDbEntityPtr p = residentEntity();
  const struct
  {
    const char* name;
    bool overruling;
    bool firstApplies;
    bool hidden;
    int firstAsked;
    int secondAsked;
  } cases[] = {
      {"off: never asked", false, true, false, 0, 0},
      {"on: both in turn, then the entity's own", true, true, false, 3, 3},
      {"on, the first not applying: the second alone", true, false, true, 0, 3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    startRow(c, first, second);
    KaDbEntityPtrArray pieces;
    EXPECT_EQ(p->transformBy(KaGeMatrix3d::translation({1, 0, 0})), eNotApplicable);
    EXPECT_EQ(p->explode(pieces), eNotApplicable);
    EXPECT_EQ(p->hideMeForDragging(), c.hidden);
    // The overrules here leave this question to their base class, so it adds nothing to their
    // counts: 3 stands for transform, explode and hide.
    EXPECT_TRUE(p->cloneMeForDragging());
    EXPECT_EQ(first.asked, c.firstAsked);
    EXPECT_EQ(second.asked, c.secondAsked);
  }
  EXPECT_TRUE(removeBoth(first, second));
}

TEST_F(TransformOverrules, ABaseEntityTakesNoMatrixAndRefusesOnesThatDistort)
{
  KaDbEntityPtr p = residentEntity();
  KaGeMatrix3d skewed;
  // Adds half of y to x: the point (0, 1, 0) would go to (0.5, 1, 0), so right angles are lost.
  skewed(0, 1) = 0.5;
  KaGeMatrix3d perspective;
  // An entry in the bottom row outside the last column, which no move, turn or scaling has.
  perspective(3, 2) = 1.0;
  const struct
  {
    const char* name;
    KaGeMatrix3d xform;
    KaResult result;
  } cases[] = {
      {"identity", KaGeMatrix3d::kIdentity, eNotApplicable},
      {"translation", KaGeMatrix3d::translation({3, 4, 5}), eNotApplicable},
      {"rotation", KaGeMatrix3d::rotation(std::numbers::pi / 3, {1, 1, 0}, {2, 0, 0}), eNotApplicable},
      {"uniform scaling", KaGeMatrix3d::scaling(2.5, {1, 1, 1}), eNotApplicable},
      {"non-uniform scaling", nonUniformScaling(), static_cast<KaResult>(137)},
      {"skew", skewed, static_cast<KaResult>(137)},
      {"perspective", perspective, static_cast<KaResult>(137)},
      {"collapse", KaGeMatrix3d::scaling(0.0), static_cast<KaResult>(137)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Two kinds of refusal are told apart. Matrices that keep shapes similar get as far as the
    // entity's own eNotApplicable, while distorting ones are turned down with 137, the scaling by
    // 0 among them.
    EXPECT_EQ(p->transformBy(c.xform), c.result);
    // The copy is refused for the same reason, and none is handed out.
    KaDbEntityPtr pCopy = newEntity();
    // The pointer holds an entity when it goes in, so finding it null afterwards proves that the
    // call cleared it and did not just leave it alone.
    EXPECT_EQ(p->getTransformedCopy(c.xform, pCopy), c.result);
    EXPECT_TRUE(pCopy.isNull());
  }
  KaDbEntityPtrArray pieces;
  EXPECT_EQ(p->explode(pieces), eNotApplicable);
  EXPECT_TRUE(pieces.isEmpty());
  EXPECT_TRUE(p->cloneMeForDragging());
  EXPECT_FALSE(p->hideMeForDragging());
}

TEST_F(TransformOverrules, ATransformedCopyIsMovedThroughTheOverrules)
{
  KaStaticRxObject<CountMoves> overrule;
  overrule.acceptAll = true;
  ASSERT_TRUE(KaDbTransformOverrule::addOverrule(KaTestEntity::desc(), &overrule));
  KaRxOverrule::setIsOverruling(true);
  KaDbEntityPtr p = residentEntity();
  KaDbEntityPtr pCopy;
  // This matrix would be refused by the entity itself. The copy succeeds because it is moved by a
  // transformBy that goes through the overrule, which accepts everything.
  EXPECT_EQ(p->getTransformedCopy(nonUniformScaling(), pCopy), eOk);
  ASSERT_FALSE(pCopy.isNull());
  EXPECT_NE(pCopy.get(), p.get());
  EXPECT_EQ(pCopy->isA(), KaTestEntity::desc());
  // Only the transform is counted: the overrule has no override for the copy operation itself, so
  // 1 shows that the copy was moved exactly once.
  EXPECT_EQ(overrule.asked, 1);
  EXPECT_TRUE(KaDbTransformOverrule::removeOverrule(KaTestEntity::desc(), &overrule));
}

TEST_F(TransformOverrules, TheDefaultsOutsideADispatchGoToTheEntity)
{
  KaStaticRxObject<CountMoves> fresh;
  KaDbEntityPtr p = residentEntity();
  KaDbEntityPtr pCopy;
  KaDbEntityPtrArray pieces;
  // The qualified call skips the counting override, and with no dispatch under way the default
  // goes to the entity, whose matrix test refuses the scaling.
  EXPECT_EQ(fresh.KaDbTransformOverrule::transformBy(p.get(), nonUniformScaling()), static_cast<KaResult>(137));
  EXPECT_EQ(fresh.KaDbTransformOverrule::getTransformedCopy(p.get(), KaGeMatrix3d::kIdentity, pCopy), eNotApplicable);
  EXPECT_TRUE(pCopy.isNull());
  EXPECT_EQ(fresh.KaDbTransformOverrule::explode(p.get(), pieces), eNotApplicable);
  EXPECT_TRUE(fresh.KaDbTransformOverrule::cloneMeForDragging(p.get()));
  EXPECT_FALSE(fresh.KaDbTransformOverrule::hideMeForDragging(p.get()));
}
