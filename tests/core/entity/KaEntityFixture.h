#ifndef KA_ENTITY_FIXTURE_H
#define KA_ENTITY_FIXTURE_H

#include "../tables/KaLayerFixture.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"

// A concrete entity of the tests: the common part and nothing else.
class KaTestEntity : public KaDbEntity
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaTestEntity), kKaRxObjAttach);
  }
  void subList() const override { ++timesListed; }
  mutable int timesListed = 0;
};

// The layer drawing of KaLayerTest with the test entity class registered under the entity base.
class KaEntityTest : public KaLayerTest
{
protected:
  void SetUp() override
  {
    KaLayerTest::SetUp();
    KaTestEntity::g_pDesc = newKaRxClass(L"KaTestEntity", KaDbEntity::desc(), &KaTestEntity::pseudoConstructor, 0, 0, 0,
                                         L"TESTENTITY", L"Tests");
  }
  void TearDown() override
  {
    KaLayerTest::TearDown();
    deleteKaRxClass(KaTestEntity::g_pDesc);
    KaTestEntity::g_pDesc = nullptr;
  }
  static KaDbEntityPtr newEntity() { return KaDbEntityPtr(KaTestEntity::desc()->create()); }
  // An entity of the drawing, open for write.
  KaDbEntityPtr residentEntity()
  {
    KaDbEntityPtr p = newEntity();
    m_pDb->addKaDbObject(p.get());
    return p;
  }
  static KaDbEntityImpl* impl(const KaDbEntity* p) { return KaDbEntityImpl::getImpl(p); }
};

#endif
