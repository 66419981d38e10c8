#include "KaDbVisibilityOverrule.h"
#include "KaEntityFixture.h"
#include "KaStaticRxObject.h"

namespace
{
// Shows every entity it applies to as invisible, and counts the setters it passes on.
class HideAll : public KaDbVisibilityOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return true; }
  KaDb::Visibility visibility(const KaDbEntity*) override { return KaDb::kInvisible; }
  KaResult setVisibility(KaDbEntity* pSubject, KaDb::Visibility v, bool withSubentities) override
  {
    ++sets;
    return KaDbVisibilityOverrule::setVisibility(pSubject, v, withSubentities);
  }
  int sets = 0;
};
} // namespace

// The public operation goes through the overrules of its type while overruling is on, else to its twin.
TEST_F(KaEntityTest, VisibilityDispatchesThroughOverrules)
{
  KaStaticRxObject<HideAll> overrule;
  KaDbEntityPtr p = residentEntity();
  ASSERT_TRUE(KaDbVisibilityOverrule::addOverrule(KaTestEntity::desc(), &overrule));
  struct Case
  {
    bool overruling;
    KaDb::Visibility seen;
    int sets;
  };
  for (const Case& c : {Case{false, KaDb::kVisible, 0}, Case{true, KaDb::kInvisible, 1}})
  {
    KaRxOverrule::setIsOverruling(c.overruling);
    overrule.sets = 0;
    EXPECT_EQ(p->visibility(), c.seen);
    EXPECT_EQ(p->setVisibility(KaDb::kVisible), eOk);
    EXPECT_EQ(overrule.sets, c.sets);
  }
  // The end of the chain is the entity's own: the stored bit is what was set.
  EXPECT_FALSE(impl(p.get())->isInvisible());
  KaRxOverrule::setIsOverruling(false);
  KaDbVisibilityOverrule::removeOverrule(KaTestEntity::desc(), &overrule);
}
