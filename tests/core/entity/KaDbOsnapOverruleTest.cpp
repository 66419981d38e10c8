/*
 * Follows a snap request from the entity through registered overrules to the entity's own
 * operation and on to the extension of its class. The overrule and the extension add different
 * points, (9, 9, 9) and the pick point, so the array records who answered and in what order.
 * Counters kept per form of the call show how often the overrule was entered. Overrules and
 * extensions are stack objects registered with a class that outlives them, so the tests take them
 * off again before they end.
 */
#include "KaDbGripPointsPE.h"
#include "KaDbOsnapOverrule.h"
#include "KaGeMatrix3d.h"
#include "KaOverruleFixture.h"
#include "KaStaticRxObject.h"

// The object snaps of an entity through the osnap overrules: first applicable overrule, then its default
// on to the next, at the end the entity's own operation and from there the grip-points extension.
namespace
{
// Adds a snap point of its own and goes on; counts what it is asked, form by form.
class AddSnap : public KaDbOsnapOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return applies; }
  KaResult getOsnapPoints(const KaDbEntity* pSubject, KaDb::OsnapMode mode, std::intptr_t mark,
                          const KaGePoint3d& pick, const KaGePoint3d& last, const KaGeMatrix3d& view,
                          KaArray<KaGePoint3d>& points) override
  {
    // Shared with isContentSnappable, so one snap and one content question together count 2.
    ++asked;
    points.append({9, 9, 9});
    // The qualified call is what carries the request on. Without it the chain would stop here, and
    // neither the next overrule nor the entity would be asked.
    return KaDbOsnapOverrule::getOsnapPoints(pSubject, mode, mark, pick, last, view, points);
  }
  KaResult getOsnapPoints(const KaDbEntity* pSubject, KaDb::OsnapMode mode, std::intptr_t mark,
                          const KaGePoint3d& pick, const KaGePoint3d& last, const KaGeMatrix3d& view,
                          KaArray<KaGePoint3d>& points, const KaGeMatrix3d& insertion) override
  {
    // Counted apart from the plain form and adding no point, so a request that enters by this form
    // and comes back by the other can be told from two plain requests.
    ++askedWithMatrix;
    return KaDbOsnapOverrule::getOsnapPoints(pSubject, mode, mark, pick, last, view, points, insertion);
  }
  bool isContentSnappable(const KaDbEntity* pSubject) override
  {
    ++asked;
    // Turning the answer over makes the number of overrules passed visible: the entity's true
    // becomes false after one and true again after two.
    return !KaDbOsnapOverrule::isContentSnappable(pSubject);
  }
  bool applies = true;
  int asked = 0;
  int askedWithMatrix = 0;
};

// Snaps to the pick point, in the form without the insertion matrix only.
class SnapToPick : public KaDbGripPointsPE
{
public:
  // Overriding one form hides the base's other form by name. The using-declaration below brings it
  // back, with the base's behaviour.
  KaResult getOsnapPoints(const KaDbEntity*, KaDb::OsnapMode mode, std::intptr_t, const KaGePoint3d& pick,
                          const KaGePoint3d&, const KaGeMatrix3d&, KaArray<KaGePoint3d>& points) override
  {
    // Only the near mode is served. Other modes are refused before the array is touched.
    if (mode != KaDb::kOsModeNear)
      return eNotApplicable;
    points.append(pick);
    return eOk;
  }
  using KaDbGripPointsPE::getOsnapPoints;
};

class OsnapOverrules : public KaOverruleTest
{
protected:
  static KaResult snap(const KaDbEntity* p, KaArray<KaGePoint3d>& points, KaDb::OsnapMode mode = KaDb::kOsModeNear)
  {
    return p->getOsnapPoints(mode, 0, {1, 2, 3}, {0, 0, 0}, KaGeMatrix3d::kIdentity, points);
  }
  // The pick point is the same as in snap, and the matrix moves by 5 along x, so a result at x = 6
  // instead of 1 would show that the matrix had been applied.
  static KaResult snapInserted(const KaDbEntity* p, KaArray<KaGePoint3d>& points)
  {
    return p->getOsnapPoints(KaDb::kOsModeNear, 0, {1, 2, 3}, {0, 0, 0}, KaGeMatrix3d::kIdentity, points,
                             KaGeMatrix3d::translation({5, 0, 0}));
  }
};
} // namespace

TEST_F(OsnapOverrules, TheOverrulesComeFirstWhileOverrulingIsOn)
{
  KaStaticRxObject<AddSnap> first;
  KaStaticRxObject<AddSnap> second;
  ASSERT_TRUE(addBoth(first, second));
  KaDbEntityPtr p = residentEntity();
  const struct
  {
    const char* name;
    bool overruling;
    bool firstApplies;
    std::size_t points;
    bool snappable;
    int firstAsked;
    int secondAsked;
  } cases[] = {
      {"off: never asked", false, true, 0, true, 0, 0},
      // Each overrule turns the answer over: two turns give the entity's own back.
      {"on: both in turn, then the entity's own", true, true, 2, true, 2, 2},
      {"on, the first not applying: the second alone", true, false, 1, false, 0, 2},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The expected counts are per row, so the counters have to begin at zero here for each case.
    startRow(c, first, second);
    KaArray<KaGePoint3d> points;
    // Without a grip-points extension the entity's own answer is 3; what the overrules added stays.
    EXPECT_EQ(snap(p.get(), points), eNotImplementedYet);
    EXPECT_EQ(points.length(), c.points);
    EXPECT_EQ(p->isContentSnappable(), c.snappable);
    // Two questions were put to the entity in this row, one snap and one content question, so an
    // overrule that took part counts 2 and one that was passed over stays at 0.
    EXPECT_EQ(first.asked, c.firstAsked);
    EXPECT_EQ(second.asked, c.secondAsked);
  }
  EXPECT_TRUE(removeBoth(first, second));
}

TEST_F(OsnapOverrules, TheDefaultsOutsideADispatchGoToTheEntity)
{
  KaStaticRxObject<AddSnap> fresh;
  KaDbEntityPtr p = residentEntity();
  KaArray<KaGePoint3d> points;
  // This overrule is not registered, and the qualified name skips its own override. The default
  // then has no next overrule to go to and turns to the entity, and no (9, 9, 9) is added.
  EXPECT_EQ(fresh.KaDbOsnapOverrule::getOsnapPoints(p.get(), KaDb::kOsModeEnd, 0, {}, {}, KaGeMatrix3d::kIdentity,
                                                    points),
            eNotImplementedYet);
  EXPECT_EQ(fresh.KaDbOsnapOverrule::getOsnapPoints(p.get(), KaDb::kOsModeEnd, 0, {}, {}, KaGeMatrix3d::kIdentity,
                                                    points, KaGeMatrix3d::kIdentity),
            eNotImplementedYet);
  EXPECT_TRUE(fresh.KaDbOsnapOverrule::isContentSnappable(p.get()));
  EXPECT_TRUE(points.isEmpty());
}

TEST_F(OsnapOverrules, TheBaseAsksTheGripPointsExtensionOfItsClass)
{
  KaDbEntityPtr p = residentEntity();
  KaArray<KaGePoint3d> points;
  // A point put in beforehand shows that the calls append: it must survive both the refusals and
  // the later success.
  points.append({7, 7, 7});
  EXPECT_EQ(snap(p.get(), points), eNotImplementedYet);
  EXPECT_EQ(snapInserted(p.get(), points), eNotImplementedYet);
  ASSERT_EQ(points.length(), 1u);
  EXPECT_TRUE(p->isContentSnappable());

  KaStaticRxObject<SnapToPick> ext;
  KaTestEntity::desc()->addX(KaDbGripPointsPE::desc(), &ext);
  EXPECT_EQ(snap(p.get(), points), eOk);
  // The extension's refusal comes back as it is, and the array stays at the seeded point plus the
  // one from the call before.
  EXPECT_EQ(snap(p.get(), points, KaDb::kOsModeEnd), eNotApplicable);
  ASSERT_EQ(points.length(), 2u);
  EXPECT_EQ(points[1], KaGePoint3d(1, 2, 3));
  KaTestEntity::desc()->delX(KaDbGripPointsPE::desc());
}

TEST_F(OsnapOverrules, TheInsertedFormLeftAloneEndsInTheOtherFormThroughTheOverrulesAgain)
{
  KaStaticRxObject<AddSnap> overrule;
  KaStaticRxObject<SnapToPick> ext;
  ASSERT_TRUE(KaDbOsnapOverrule::addOverrule(KaTestEntity::desc(), &overrule));
  KaTestEntity::desc()->addX(KaDbGripPointsPE::desc(), &ext);
  KaRxOverrule::setIsOverruling(true);
  KaDbEntityPtr p = residentEntity();
  KaArray<KaGePoint3d> points;
  // The inserted form enters the overrule first, then reaches the extension, which has only the
  // base's version of it. That version asks the entity again in the plain form, so the overrule is
  // entered a second time and adds (9, 9, 9) before the extension adds the pick point.
  EXPECT_EQ(snapInserted(p.get(), points), eOk);
  EXPECT_EQ(overrule.askedWithMatrix, 1);
  EXPECT_EQ(overrule.asked, 1);
  // The overrule's point, then the extension's.
  ASSERT_EQ(points.length(), 2u);
  EXPECT_EQ(points[0], KaGePoint3d(9, 9, 9));
  // The pick point comes back unmoved: the fallback to the plain form drops the insertion matrix.
  EXPECT_EQ(points[1], KaGePoint3d(1, 2, 3));
  KaTestEntity::desc()->delX(KaDbGripPointsPE::desc());
  EXPECT_TRUE(KaDbOsnapOverrule::removeOverrule(KaTestEntity::desc(), &overrule));
}
