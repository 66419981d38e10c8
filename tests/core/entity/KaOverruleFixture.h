#ifndef KA_OVERRULE_FIXTURE_H
#define KA_OVERRULE_FIXTURE_H

#include "KaEntityFixture.h"
#include "KaRxOverrule.h"

// The entity tests of the overrules: overruling is off again after each test, whatever it turned on.
class KaOverruleTest : public KaEntityTest
{
protected:
  void TearDown() override
  {
    KaRxOverrule::setIsOverruling(false);
    KaEntityTest::TearDown();
  }
  // Both on the test entity's class, the first asked first; false where either is refused.
  template <class Overrule>
  static bool addBoth(Overrule& first, Overrule& second)
  {
    return Overrule::addOverrule(KaTestEntity::desc(), &first) && Overrule::addOverrule(KaTestEntity::desc(), &second);
  }
  template <class Overrule>
  static bool removeBoth(Overrule& first, Overrule& second)
  {
    const bool firstRemoved = Overrule::removeOverrule(KaTestEntity::desc(), &first);
    const bool secondRemoved = Overrule::removeOverrule(KaTestEntity::desc(), &second);
    return firstRemoved && secondRemoved;
  }
  // A row of the overrules' table: overruling as the row says, the first applying or not, nothing asked yet.
  template <class Row, class Overrule>
  static void startRow(const Row& row, Overrule& first, Overrule& second)
  {
    KaRxOverrule::setIsOverruling(row.overruling);
    first.applies = row.firstApplies;
    first.asked = second.asked = 0;
  }
};

#endif
