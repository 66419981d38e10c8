/*
 * Checks what an entity hands over when it is drawn and how it answers for its neighbours in the
 * drawing. The first tests pass a traits object to setAttributes and check both the returned flags
 * and the values that reached the object. KaGiRecordingDraw stands in as traits and as draw
 * context, and an optional left empty in it shows that a trait was never set. The last test works
 * on the implementation object, where the previous and next ids are kept or worked out.
 */
#include "KaEntityFixture.h"
#include "KaGeExtents3d.h"
#include "KaGiRecordingDraw.h"

// The drawable face of the entity base: the traits it hands over, its empty default drawing and extents,
// the old-format chain.
TEST_F(KaEntityTest, TraitsThatAreNotSubEntityTraitsGetOnlyTheFlags)
{
  KaDbEntityPtr p = residentEntity();
  KaGiDrawableTraits plain;
  EXPECT_EQ(p->setAttributes(&plain), KaGiDrawable::kDrawableIsAnEntity);
  p->setVisibility(KaDb::kInvisible);
  EXPECT_EQ(p->setAttributes(&plain), KaGiDrawable::kDrawableIsAnEntity | KaGiDrawable::kDrawableIsInvisible);
}

TEST_F(KaEntityTest, SubEntityTraitsGetTheCommonProperties)
{
  KaDbEntityPtr p = residentEntity();
  p->setColorIndex(3);
  p->setLinetypeScale(2.5);
  p->setLineWeight(static_cast<KaDb::LineWeight>(35));
  p->setVisibility(KaDb::kInvisible);
  KaGiRecordingDraw traits;
  // An invisible entity still hands over everything.
  EXPECT_EQ(p->setAttributes(&traits), KaGiDrawable::kDrawableIsAnEntity | KaGiDrawable::kDrawableIsInvisible);
  EXPECT_EQ(traits.setupCalls, 1);
  // No layer was set on this entity, so the id expected is that of layer zero.
  EXPECT_EQ(traits.layer, m_pDb->getLayerZeroId());
  EXPECT_EQ(traits.color->colorIndex(), 3);
  EXPECT_TRUE(traits.linetype.has_value());
  EXPECT_EQ(traits.linetypeScale, 2.5);
  EXPECT_EQ(traits.lineWeight, static_cast<int>(static_cast<KaDb::LineWeight>(35)));
  EXPECT_EQ(traits.thickness, 0.0);
  EXPECT_TRUE(traits.transparency.has_value());
  // Not asked for: material, mapper, shadows, plot style; a null visual style is left alone.
  EXPECT_FALSE(traits.material.has_value());
  EXPECT_FALSE(traits.mapperSet);
  EXPECT_FALSE(traits.shadows.has_value());
  EXPECT_FALSE(traits.plotStyleType.has_value());
  EXPECT_FALSE(traits.visualStyle.has_value());
}

TEST_F(KaEntityTest, ShadowBitsBecomeTheTraitsShadowFlags)
{
  // Each bit switches one half off: 0x01 stops receiving, 0x02 stops casting, and 0x03 is both, so
  // the shadows are ignored altogether.
  const struct
  {
    KaUInt8 stored;
    int expected;
  } cases[] = {{0x00, KaGiSubEntityTraits::kShadowsCastAndReceive},
               {0x01, KaGiSubEntityTraits::kShadowsDoesNotReceive},
               {0x02, KaGiSubEntityTraits::kShadowsDoesNotCast},
               {0x03, KaGiSubEntityTraits::kShadowsIgnore}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.stored);
    KaDbEntityPtr p = residentEntity();
    impl(p.get())->setShadowsFlags(c.stored);
    KaGiRecordingDraw traits;
    // This answer is what brings out material, mapper, shadows and plot style; the test above
    // leaves it at its default and finds them unset.
    traits.setupAnswer = KaGiSubEntityTraits::kWantsMaterial | KaGiSubEntityTraits::kWantsPlotStyle;
    p->setAttributes(&traits);
    EXPECT_EQ(traits.shadows, c.expected);
    EXPECT_TRUE(traits.material.has_value());
    EXPECT_TRUE(traits.mapperSet);
    // A null mapper is still handed over, so mapperSet has to be checked apart from the pointer.
    EXPECT_EQ(traits.mapper, nullptr);
    // By layer: no plot-style id handed over.
    EXPECT_EQ(traits.plotStyleType, static_cast<int>(KaDb::kPlotStyleNameByLayer));
    EXPECT_TRUE(traits.plotStyleId->isNull());
  }
}

TEST_F(KaEntityTest, TheBaseDrawsNothingSoHasNoExtents)
{
  KaDbEntityPtr p = residentEntity();
  KaGiRecordingDraw draw;
  EXPECT_TRUE(p->worldDraw(&draw));
  p->viewportDraw(&draw);
  EXPECT_TRUE(draw.primitives.empty());
  KaGeExtents3d extents;
  // The base reports a status instead of an empty box; getObjectExtents turns that into false, and
  // gives false for a null entity too.
  EXPECT_EQ(p->getGeomExtents(extents), eNullExtents);
  EXPECT_FALSE(getObjectExtents(p.get(), extents));
  EXPECT_FALSE(getObjectExtents(nullptr, extents));
}

TEST_F(KaEntityTest, OldFormatChainAndGraphicsModified)
{
  EXPECT_TRUE(KaDbEntityImpl::getNextEntId(nullptr).isNull());
  EXPECT_TRUE(KaDbEntityImpl::getPrevEntId(nullptr).isNull());
  KaDbEntityPtr p = residentEntity();
  EXPECT_TRUE(KaDbEntityImpl::getNextEntId(p.get()).isNull());
  // Layer zero and the layer table serve merely as two different non-null ids, since the chain
  // gives back the ids it was handed.
  const KaDbObjectId before = m_pDb->getLayerZeroId();
  const KaDbObjectId after = m_pDb->getLayerTableId();
  impl(p.get())->attachEntityStub(before, after);
  EXPECT_EQ(KaDbEntityImpl::getPrevEntId(p.get()), before);
  EXPECT_EQ(KaDbEntityImpl::getNextEntId(p.get()), after);
  // Adjacent links are the handles either side of the entity's own, null where the drawing has none.
  const KaUInt64 own = static_cast<KaUInt64>(p->getDbHandle());
  impl(p.get())->attachAdjacentLinks();
  EXPECT_EQ(KaDbEntityImpl::getPrevEntId(p.get()), m_pDb->getKaDbObjectId(KaDbHandle(own - 1)));
  // Without this check the comparison above would also pass if both sides were null.
  EXPECT_FALSE(KaDbEntityImpl::getPrevEntId(p.get()).isNull());
  EXPECT_TRUE(KaDbEntityImpl::getNextEntId(p.get()).isNull());
  // The next link is worked out at each call: null while no object has handle own + 1, then found
  // as soon as this entity takes it, with no second attach. Nothing else may be created in
  // between, or the handle would go elsewhere.
  KaDbEntityPtr pNext = residentEntity();
  ASSERT_EQ(static_cast<KaUInt64>(pNext->getDbHandle()), own + 1);
  EXPECT_EQ(KaDbEntityImpl::getNextEntId(p.get()), pNext->objectId());
  // Links given by id take the mark's place.
  impl(p.get())->attachEntityStub(after, before);
  EXPECT_FALSE(impl(p.get())->hasAdjacentLinks());
  EXPECT_EQ(KaDbEntityImpl::getNextEntId(p.get()), before);
  p->recordGraphicsModified(false);
  EXPECT_FALSE(p->isModifiedGraphics());
  p->recordGraphicsModified(true);
  EXPECT_TRUE(p->isModifiedGraphics());
}
