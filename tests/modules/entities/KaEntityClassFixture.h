#ifndef KA_ENTITY_CLASS_FIXTURE_H
#define KA_ENTITY_CLASS_FIXTURE_H

#include "KaCoreFixture.h"
#include "KaDbEntitiesModuleImpl.h"

#include <cmath>

// A drawing with the entity module's classes registered (compiled into the test, not loaded).
class KaEntityClassTest : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    KaDbEntitiesModuleImpl::rxInitEntities();
  }
  void TearDown() override
  {
    KaDatabaseTest::TearDown();
    KaDbEntitiesModuleImpl::rxUninitEntities();
  }
};

inline bool kaNear(double a, double b, double tol = 1e-9)
{
  return std::fabs(a - b) <= tol;
}

inline bool kaNear(const KaGePoint3d& a, const KaGePoint3d& b, double tol = 1e-9)
{
  return a.distanceTo(b) <= tol;
}

inline bool kaNear(const KaGeVector3d& a, const KaGeVector3d& b, double tol = 1e-9)
{
  return (a - b).length() <= tol;
}

#endif
