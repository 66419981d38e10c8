#include "KaDbGripData.h"
#include "KaDbGripOverrule.h"
#include "KaGeVector3d.h"
#include "KaOverruleFixture.h"
#include "KaStaticRxObject.h"

// The grip and stretch operations of an entity through the grip overrules: first applicable overrule,
// then its default on to the next, and at the end the entity's own operation.
namespace
{
// Adds a grip point of its own and goes on; counts what it is asked.
class AddGrip : public KaDbGripOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return applies; }
  KaResult getGripPoints(const KaDbEntity* pSubject, KaArray<KaGePoint3d>& points) override
  {
    ++asked;
    points.append({9, 9, 9});
    return KaDbGripOverrule::getGripPoints(pSubject, points);
  }
  KaResult moveGripPointsAt(KaDbEntity* pSubject, const KaArray<int>& indices, const KaGeVector3d& offset) override
  {
    ++asked;
    return KaDbGripOverrule::moveGripPointsAt(pSubject, indices, offset);
  }
  void gripStatus(KaDbEntity* pSubject, KaDb::GripStat status) override
  {
    ++asked;
    KaDbGripOverrule::gripStatus(pSubject, status);
  }
  bool applies = true;
  int asked = 0;
};

using GripOverrules = KaOverruleTest;
} // namespace

TEST_F(GripOverrules, TheOverrulesComeFirstWhileOverrulingIsOn)
{
  KaStaticRxObject<AddGrip> first;
  KaStaticRxObject<AddGrip> second;
  ASSERT_TRUE(addBoth(first, second));
  KaDbEntityPtr p = residentEntity();
  const struct
  {
    const char* name;
    bool overruling;
    bool firstApplies;
    std::size_t points;
    int firstAsked;
    int secondAsked;
  } cases[] = {
      {"off: never asked", false, true, 0, 0, 0},
      {"on: both in turn, then the entity's own", true, true, 2, 3, 3},
      {"on, the first not applying: the second alone", true, false, 1, 0, 3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    startRow(c, first, second);
    KaArray<KaGePoint3d> points;
    // The entity's own answer ends the chain either way; the points the overrules added stay.
    EXPECT_EQ(p->getGripPoints(points), eNotImplementedYet);
    EXPECT_EQ(points.length(), c.points);
    EXPECT_EQ(p->moveGripPointsAt(KaArray<int>(), {1, 0, 0}), eInvalidInput);
    p->gripStatus(KaDb::kGripsDone);
    EXPECT_EQ(first.asked, c.firstAsked);
    EXPECT_EQ(second.asked, c.secondAsked);
  }
  KaRxOverrule::setIsOverruling(false);
  EXPECT_TRUE(removeBoth(first, second));
}

TEST_F(GripOverrules, TheDefaultsOutsideADispatchGoToTheEntity)
{
  KaStaticRxObject<AddGrip> fresh;
  KaDbEntityPtr p = residentEntity();
  KaArray<KaGePoint3d> points;
  KaDbGripDataPtrArray grips;
  KaArray<int> one;
  one.append(0);
  EXPECT_EQ(fresh.KaDbGripOverrule::getGripPoints(p.get(), points), eNotImplementedYet);
  EXPECT_EQ(fresh.KaDbGripOverrule::getGripPoints(p.get(), grips, 1.0, 3, KaGeVector3d::kZAxis, 0),
            eNotImplementedYet);
  EXPECT_EQ(fresh.KaDbGripOverrule::moveGripPointsAt(p.get(), one, {1, 0, 0}), eNotApplicable);
  EXPECT_EQ(fresh.KaDbGripOverrule::moveGripPointsAt(p.get(), KaDbVoidPtrArray(), {1, 0, 0}, 0), eNotImplementedYet);
  EXPECT_EQ(fresh.KaDbGripOverrule::getStretchPoints(p.get(), points), eNotImplementedYet);
  EXPECT_EQ(fresh.KaDbGripOverrule::moveStretchPointsAt(p.get(), one, {1, 0, 0}), eNotImplementedYet);
  EXPECT_TRUE(points.isEmpty());
  EXPECT_TRUE(grips.isEmpty());
}
