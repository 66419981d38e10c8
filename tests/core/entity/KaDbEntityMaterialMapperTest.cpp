/*
 * Checks that a material mapper set on an entity is kept in its extended data and decoded from
 * there on reading. A mapper with a known translation is set, its chain of result buffers is
 * inspected, and it is compared with what is read after a later change. Setting null must remove
 * both the mapper and its section.
 */
#include "KaEntityFixture.h"
#include "KaThreadsCounter.h"

namespace
{
KaGiMapper mapperOf(KaGiMapper::Tiling u, KaGiMapper::Tiling v)
{
  KaGiMapper m;
  m.setProjection(KaGiMapper::kBox);
  m.setUTiling(u);
  m.setVTiling(v);
  m.setTransform(KaGeMatrix3d::translation(KaGeVector3d(1, 2, 3)));
  return m;
}
} // namespace

TEST_F(KaEntityTest, MaterialMapperTravelsInExtendedData)
{
  struct Case
  {
    KaGiMapper::Tiling u, v;
    bool form2;
  };
  for (const Case& c : {Case{KaGiMapper::kTile, KaGiMapper::kTile, false}, Case{KaGiMapper::kTile, KaGiMapper::kMirror, true}})
  {
    KaDbEntityPtr p = residentEntity();
    const KaGiMapper m = mapperOf(c.u, c.v);
    p->setMaterialMapper(&m);
    EXPECT_EQ(p->hasXData(L"ACAD_MATERIAL_MAPPER_2"), c.form2);
    // The axis end points are origin plus axis.
    KaResBufPtr pChain = p->xData(L"ACAD_MATERIAL_MAPPER");
    ASSERT_FALSE(pChain.isNull());
    // The origin is the fifth buffer, four steps from the head. With a pure translation by (1, 2,
    // 3) the x axis stays (1, 0, 0), so the next buffer holds (2, 2, 3).
    const KaResBuf* pOrigin = pChain->next()->next()->next()->next().get();
    EXPECT_EQ(pOrigin->getPoint3d(), KaGePoint3d(1, 2, 3));
    EXPECT_EQ(pOrigin->next()->getPoint3d(), KaGePoint3d(2, 2, 3));
    p->setColorIndex(3); // a change: the next read decodes again
    ASSERT_NE(p->materialMapper(), nullptr);
    EXPECT_TRUE(*p->materialMapper() == m);
    p->setMaterialMapper(nullptr);
    EXPECT_EQ(p->materialMapper(), nullptr);
    EXPECT_FALSE(p->hasXData(L"ACAD_MATERIAL_MAPPER"));
  }
}

// With threads running, a reader gets a counted holder that outlives a later change of the entity.
TEST_F(KaEntityTest, MaterialMapperHolderIsCountedWhenThreadsRun)
{
  KaDbEntityPtr p = residentEntity();
  const KaGiMapper m = mapperOf(KaGiMapper::kTile, KaGiMapper::kCrop);
  p->setMaterialMapper(&m);
  p->setColorIndex(2);
  kaThreadsCounter().increase();
  KaDbEntityImpl::MapperRef held = p->materialMapperRef();
  kaThreadsCounter().decrease();
  ASSERT_FALSE(held.isNull());
  // The flag shows that the threaded read filled the entity's cache, so clearing the mapper next
  // really tests that the held one is independent.
  EXPECT_NE(impl(p.get())->m_entityFlags & KaDbEntityImpl::kMapperCacheValid, 0);
  p->setMaterialMapper(nullptr);
  EXPECT_TRUE(*held.get() == m);
}
