// What a block reference hands the graphics besides its geometry: its clip boundary, the start of its
// attributes, and the turn of a paper-oriented block.

#include "KaDbAttribute.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbDictionary.h"
#include "KaDbLine.h"
#include "KaDbSpatialFilter.h"
#include "KaEntityClassFixture.h"
#include "KaGiClipBoundary.h"
#include "KaGiInvertedClipBoundary.h"
#include "KaGiRecordingDraw.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Keeps, in order, the clip boundaries pushed and popped, the attribute segments started and the drawables
// drawn at the reference's level.
class EventDraw : public KaGiRecordingDraw
{
public:
  bool clips = true;
  std::vector<std::string> events;
  std::vector<KaGePoint2d> pushedPoints, invertedPoints;
  KaGiViewport view;
  bool asViewport = false;

  bool pushClipBoundary(KaGiClipBoundary* pBoundary) override
  {
    events.push_back("push");
    pushedPoints = pBoundary->m_Points;
    return clips;
  }
  bool pushClipBoundary(KaGiClipBoundary* pBoundary, KaGiAbstractClipBoundary* pInfo) override
  {
    if (pInfo && pInfo->type() == KaGiAbstractClipBoundary::kInverted)
      invertedPoints = static_cast<KaGiInvertedClipBoundary*>(pInfo)->clipPoints();
    events.push_back("push inverted");
    pushedPoints = pBoundary->m_Points;
    return clips;
  }
  void popClipBoundary() override { events.push_back("pop"); }
  bool startAttributesSegment() override
  {
    events.push_back("attributes");
    return true;
  }
  bool draw(const KaGiDrawable* pDrawable) override
  {
    if (const KaDbEntity* p = dynamic_cast<const KaDbEntity*>(pDrawable))
      events.push_back(p->dxfTypeName().toUtf8());
    return KaGiRecordingDraw::draw(pDrawable);
  }
  const KaGiViewport& viewport() const override { return view; }
};

class InsertDraw : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    KaEntityClassTest::SetUp();
    const KaDbObjectId space = kaTestModelSpace(m_pDb.get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"B"));
    const KaDbObjectId block =
        KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
    KaDbLinePtr pLine = KaDbLine::createObject();
    pLine->setEndPoint({1, 0, 0});
    pBlock->appendKaDbEntity(pLine.get());
    pBlock.release();
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    m_insert = KaDbBlockTableRecord::cast(space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
    p->setBlockTableRecord(block);
  }
  void addAttribute()
  {
    KaDbBlockReferencePtr p = KaDbBlockReference::cast(m_insert.safeOpenObject(KaDb::kForWrite).get());
    KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
    EXPECT_EQ(pAttribute->setTag(KaString(L"TAG")), eOk);
    pAttribute->setTextString(KaString(L"x"));
    p->appendAttribute(pAttribute.get());
  }
  void addFilter(bool enabled, bool inverted)
  {
    KaDbObjectPtr p = m_insert.safeOpenObject(KaDb::kForWrite);
    p->createExtensionDictionary();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    KaDbDictionaryPtr pFilters = KaDbDictionary::createObject();
    pXDict->setAt(KaString(L"ACAD_FILTER"), pFilters.get());
    KaDbSpatialFilterPtr pFilter = KaDbSpatialFilter::createObject();
    KaArray<KaGePoint2d> points;
    points.append(KaGePoint2d(0, 0));
    points.append(KaGePoint2d(0.5, 0));
    points.append(KaGePoint2d(0.5, 0.5));
    pFilter->setDefinition(points, KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip, KaDbSpatialFilter::kNoClip,
                           enabled);
    pFilter->setFilterInverted(inverted);
    pFilters->setAt(KaString(L"SPATIAL"), pFilter.get());
  }
  std::vector<std::string> events(EventDraw& draw, bool viewport = false)
  {
    KaDbEntityPtr p = KaDbEntity::cast(m_insert.safeOpenObject().get());
    if (viewport)
      p->viewportDraw(&draw);
    else
      EXPECT_TRUE(p->worldDraw(&draw));
    return draw.events;
  }
  KaDbObjectId m_insert;
};

using Events = std::vector<std::string>;

// An enabled filter is pushed before the block's entities and popped after them, the inverted one with its
// outside form; a disabled one, or a drawer that does not clip, gives no pop.
TEST_F(InsertDraw, ClipBoundaryIsPushedAroundTheBlock)
{
  {
    EventDraw draw;
    EXPECT_EQ(events(draw), (Events{"LINE"}));
  }
  addFilter(false, false);
  {
    EventDraw draw;
    EXPECT_EQ(events(draw), (Events{"LINE"}));
  }
  addFilter(true, false);
  {
    EventDraw draw;
    EXPECT_EQ(events(draw), (Events{"push", "LINE", "pop"}));
    EXPECT_EQ(draw.pushedPoints.size(), 3u);
    EventDraw unclipped;
    unclipped.clips = false;
    EXPECT_EQ(events(unclipped), (Events{"push", "LINE"}));
  }
  addFilter(true, true);
  {
    EventDraw draw;
    EXPECT_EQ(events(draw), (Events{"push inverted", "LINE", "pop"}));
    EXPECT_EQ(draw.invertedPoints.size(), 3u);
  }
}

// Drawn once for every view, the attributes start their segment after the block's geometry; drawn for a
// view, or without attributes, no segment is started.
TEST_F(InsertDraw, AttributesSegment)
{
  {
    EventDraw draw;
    EXPECT_EQ(events(draw), (Events{"LINE"}));
  }
  addAttribute();
  {
    EventDraw draw;
    EXPECT_EQ(events(draw), (Events{"LINE", "attributes", "ATTRIB"}));
  }
  {
    EventDraw draw;
    const Events seen = events(draw, true);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "attributes"), 0);
  }
}

KaGeVector3d axisOf(const KaGeMatrix3d& m, int column)
{
  return KaGeVector3d(m.entry[0][column], m.entry[1][column], m.entry[2][column]);
}

// A paper-oriented block is turned upright in its plane, or to the view's up direction; seen from behind it
// is mirrored too. A block whose X axis stands along its normal is left as it is.
TEST_F(InsertDraw, PaperOrientationTurn)
{
  const KaGeMatrix3d placed =
      KaGeMatrix3d::translation(KaGeVector3d(1, 2, 0)) * KaGeMatrix3d::rotation(0.5, KaGeVector3d::kZAxis);
  KaGeMatrix3d turned = KaDbBlockReferenceImpl::paperOrientation(placed, nullptr) * placed;
  EXPECT_TRUE(axisOf(turned, 0).isEqualTo(KaGeVector3d::kXAxis));
  EXPECT_TRUE(axisOf(turned, 3).isEqualTo(KaGeVector3d(1, 2, 0)));
  struct Tilted : KaGiViewport
  {
    KaGeVector3d dir;
    KaGeVector3d viewDir() const override { return dir; }
    KaGeVector3d getCameraUpVector() const override { return KaGeVector3d(-1, 1, 0).normal(); }
  } view;
  view.dir = KaGeVector3d::kZAxis;
  turned = KaDbBlockReferenceImpl::paperOrientation(placed, &view) * placed;
  // Its Y axis turned to the view's up direction.
  EXPECT_TRUE(axisOf(turned, 1).normal().isEqualTo(KaGeVector3d(-1, 1, 0).normal()));
  view.dir = -KaGeVector3d::kZAxis;
  const KaGeMatrix3d mirror = KaDbBlockReferenceImpl::paperOrientation(placed, &view);
  EXPECT_LT(axisOf(mirror, 0).crossProduct(axisOf(mirror, 1)).dotProduct(axisOf(mirror, 2)), 0.0);
  KaGeMatrix3d alongNormal;
  alongNormal.entry[0][0] = 0.0;
  alongNormal.entry[2][0] = 1.0;
  EXPECT_TRUE(KaDbBlockReferenceImpl::paperOrientation(alongNormal, nullptr).isIdentity());
}
} // namespace
