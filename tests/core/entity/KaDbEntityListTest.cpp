#include "KaDbPropertiesOverrule.h"
#include "KaEntityFixture.h"
#include "KaStaticRxObject.h"

namespace
{
// Counts the listings it sees; passes them on down the chain unless told to keep them.
class CountingLister : public KaDbPropertiesOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return true; }
  void list(const KaDbEntity* pSubject) override
  {
    ++seen;
    if (passOn)
      KaDbPropertiesOverrule::list(pSubject);
  }
  int seen = 0;
  bool passOn = true;
};
} // namespace

// list goes through each properties overrule in turn and ends at the entity's subList, unless an
// overrule keeps it; with overruling off the entity lists itself.
TEST_F(KaEntityTest, ListDispatchesThroughPropertiesOverrules)
{
  KaStaticRxObject<CountingLister> first, second;
  KaDbEntityPtr p = residentEntity();
  const auto* pEntity = static_cast<const KaTestEntity*>(p.get());
  ASSERT_TRUE(KaDbPropertiesOverrule::addOverrule(KaTestEntity::desc(), &first));
  ASSERT_TRUE(KaDbPropertiesOverrule::addOverrule(KaTestEntity::desc(), &second));
  struct Case
  {
    const char* name;
    bool overruling;
    bool secondPassesOn;
    int firstSeen, secondSeen, listed;
  };
  const Case cases[] = {
      {"overruling off", false, true, 0, 0, 1},
      {"both pass on", true, true, 1, 1, 1},
      {"second keeps it", true, false, 1, 1, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaRxOverrule::setIsOverruling(c.overruling);
    first.seen = second.seen = pEntity->timesListed = 0;
    second.passOn = c.secondPassesOn;
    p->list();
    EXPECT_EQ(first.seen, c.firstSeen);
    EXPECT_EQ(second.seen, c.secondSeen);
    EXPECT_EQ(pEntity->timesListed, c.listed);
  }
  KaRxOverrule::setIsOverruling(false);
  KaDbPropertiesOverrule::removeOverrule(KaTestEntity::desc(), &second);
  KaDbPropertiesOverrule::removeOverrule(KaTestEntity::desc(), &first);
}

