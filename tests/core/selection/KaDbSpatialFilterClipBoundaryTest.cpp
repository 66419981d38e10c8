// The clip boundary an insert's spatial filter pushes onto the drawer, and the frame it keeps pickable
// when the frame is not to be seen.

#include "KaCmTransparency.h"
#include "KaCoreFixture.h"
#include "KaDbBlockReference.h"
#include "KaDbDictionary.h"
#include "KaDbSpatialFilter.h"
#include "KaDbSpatialFilterClipBoundary.h"
#include "KaGiClipBoundary.h"
#include "KaGiIgnoredTraits.h"
#include "KaGiWorldDraw.h"

#include <optional>

namespace
{
// Keeps the traits in force when the boundary is pushed and what they are left with.
class FrameDraw : public KaGiWorldDraw, public KaGiGeometry, public KaGiIgnoredTraits
{
public:
  bool plotting = false;
  bool tellsTransparency = true;
  KaCmTransparency now{KaUInt8(200)};
  bool selection = false;
  int transparencySets = 0;
  struct AtPush
  {
    bool drawsFrame;
    KaCmTransparency transparency;
    bool selection;
  };
  std::optional<AtPush> atPush;

  KaGiGeometry& geometry() const override { return const_cast<FrameDraw&>(*this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return const_cast<FrameDraw&>(*this); }
  bool isPlotGeneration() const override { return plotting; }

  bool polyline(int, const KaGePoint3d*, const KaGeVector3d*) override { return false; }
  bool polygon(int, const KaGePoint3d*) override { return false; }
  bool circle(const KaGePoint3d&, double, const KaGeVector3d&) override { return false; }
  bool circularArc(const KaGePoint3d&, double, const KaGeVector3d&, const KaGeVector3d&, double) override
  {
    return false;
  }
  bool pushModelTransform(const KaGeMatrix3d&) override { return false; }
  bool popModelTransform() override { return false; }
  bool draw(const KaGiDrawable*) override { return false; }
  bool pushClipBoundary(KaGiClipBoundary* pBoundary) override
  {
    atPush = AtPush{pBoundary->m_bDrawBoundary, now, selection};
    return true;
  }

  void setTransparency(const KaCmTransparency& t) override
  {
    now = t;
    ++transparencySets;
  }
  void setSelectionGeom(bool on) override { selection = on; }
  bool selectionGeom() const override { return selection; }
  bool currentTransparency(KaCmTransparency& t) const override
  {
    if (tellsTransparency)
      t = now;
    return tellsTransparency;
  }
};

class ClipFrame : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    m_insert = m_pDb->addKaDbObject(p);
    p->setTransparency(KaCmTransparency(KaUInt8(100)));
    p->createExtensionDictionary();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    KaDbDictionaryPtr pFilters = KaDbDictionary::createObject();
    pXDict->setAt(KaString(L"ACAD_FILTER"), pFilters.get());
    KaDbSpatialFilterPtr pFilter = KaDbSpatialFilter::createObject();
    KaArray<KaGePoint2d> points;
    points.append(KaGePoint2d(0, 0));
    points.append(KaGePoint2d(1, 1));
    pFilter->setDefinition(points, KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip, KaDbSpatialFilter::kNoClip,
                           true);
    pFilters->setAt(KaString(L"SPATIAL"), pFilter.get());
  }
  bool push(FrameDraw& draw)
  {
    KaDbBlockReferencePtr p = KaDbBlockReference::cast(m_insert.safeOpenObject().get());
    return kadbPushSpatialFilterClipBoundary(p.get(), &draw, draw);
  }
  KaDbObjectId m_insert;
};
} // namespace

// A frame not to be seen (XCLIPFRAME 0, or 2 in a plot) is pushed as drawn, fully transparent and for
// selection only; the traits get back what they had, or the insert's own transparency when they do not
// tell theirs. A frame to be seen, or traits already drawing for selection, are left as they are.
TEST_F(ClipFrame, AFrameNotToBeSeenIsPushedInvisibleAndPickable)
{
  const struct
  {
    KaInt16 xclipframe;
    bool plotting, selecting, tells;
    bool drawsFrame, invisible;
  } cases[] = {
      {0, false, false, true, true, true},  {2, true, false, true, true, true},   {0, false, false, false, true, true},
      {2, false, false, true, true, false}, {1, true, false, true, true, false},  {0, false, true, true, false, false},
  };
  for (const auto& c : cases)
  {
    m_pDb->setXCLIPFRAME(c.xclipframe);
    FrameDraw draw;
    draw.plotting = c.plotting;
    draw.selection = c.selecting;
    draw.tellsTransparency = c.tells;
    ASSERT_TRUE(push(draw));
    ASSERT_TRUE(draw.atPush.has_value());
    EXPECT_EQ(draw.atPush->drawsFrame, c.drawsFrame) << c.xclipframe << c.plotting << c.selecting;
    if (!c.invisible)
    {
      EXPECT_EQ(draw.transparencySets, 0);
      EXPECT_EQ(draw.atPush->selection, c.selecting);
      continue;
    }
    EXPECT_EQ(draw.atPush->transparency, KaCmTransparency(KaUInt8(0)));
    EXPECT_TRUE(draw.atPush->selection);
    EXPECT_FALSE(draw.selection);
    EXPECT_EQ(draw.now, KaCmTransparency(KaUInt8(c.tells ? 200 : 100)));
  }
}

// The traits are put back when the drawer refuses the boundary too.
TEST_F(ClipFrame, TraitsComeBackWhenTheDrawerThrows)
{
  struct Throwing : FrameDraw
  {
    bool pushClipBoundary(KaGiClipBoundary*) override { throw KaError(eInvalidInput); }
  } draw;
  m_pDb->setXCLIPFRAME(0);
  EXPECT_FALSE(push(draw));
  EXPECT_EQ(draw.now, KaCmTransparency(KaUInt8(200)));
  EXPECT_FALSE(draw.selection);
}
