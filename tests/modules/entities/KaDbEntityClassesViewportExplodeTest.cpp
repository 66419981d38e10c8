#include "KaDb3dPolyline.h"
#include "KaDb3dPolylineVertex.h"
#include "KaDbArc.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbCircle.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaDbEllipse.h"
#include "KaDbFace.h"
#include "KaDbEntitiesModule.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLine.h"
#include "KaDbPolyline.h"
#include "KaDbRay.h"
#include "KaDbSolid.h"
#include "KaDbSpatialFilter.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbXRefManExt.h"
#include "KaDbSymbolTable.h"
#include "KaDbText.h"
#include "KaDbViewport.h"
#include "KaEntityClassFixture.h"
#include "KaGeMatrix3d.h"
#include "KaRxDynamicLinker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

// Viewport explode: model space through a floating viewport, moved onto the sheet and cut at its outline.
namespace
{
class ViewportExplode : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    kaRegisterLinkedEntitiesModule();
    m_pDb = m_host.createDatabase(true);
    // The sheet's own viewport first, then a floating one: paper square (8,8)-(12,12) showing model
    // space round the origin at half size.
    KaDbBlockTableRecordPtr pPaper =
        KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
    const bool hasOverall = !pPaper->newIterator()->done();
    pPaper.release();
    if (!hasOverall)
      add(KaDbViewport::createObject().get(), m_pDb->getPaperSpaceId());
    m_pViewport = KaDbViewport::createObject();
    m_pViewport->setCenterPoint({10, 10, 0});
    m_pViewport->setWidth(4);
    m_pViewport->setHeight(4);
    m_pViewport->setViewCenter({0, 0});
    m_pViewport->setViewHeight(8);
    add(m_pViewport.get(), m_pDb->getPaperSpaceId());
  }
  void TearDown() override
  {
    m_pViewport.release();
    karxUnloadApp(KaDbEntitiesModule::kModuleName);
    karxUnregisterLinkedModule(KaDbEntitiesModule::kModuleName);
    KaEntityClassDbTest::TearDown();
  }
  KaDbObjectId add(KaDbEntity* pEntity, KaDbObjectId space = KaDbObjectId())
  {
    if (space.isNull())
      space = m_pDb->getModelSpaceId();
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(space.safeOpenObject(KaDb::kForWrite).get());
    return pSpace->appendKaDbEntity(pEntity);
  }
  // An insert of the block, with an empty spatial filter in its ACAD_FILTER dictionary: the filter's id.
  KaDbObjectId insertWithFilter(const KaDbObjectId& block, KaDbObjectId* pInsert = nullptr)
  {
    KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
    pRef->setBlockTableRecord(block);
    const KaDbObjectId ref = add(pRef.get());
    if (pInsert)
      *pInsert = ref;
    pRef->createExtensionDictionary();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(pRef->extensionDictionary().openObject(KaDb::kForWrite).get());
    KaDbDictionaryPtr pFilters = KaDbDictionary::createObject();
    pXDict->setAt(KaString(L"ACAD_FILTER"), pFilters.get());
    KaDbSpatialFilterPtr pNew = KaDbSpatialFilter::createObject();
    return pFilters->setAt(KaString(L"SPATIAL"), pNew.get());
  }
  // "AB", 1 high at the origin in the plane of the normal, leaning and mirrored as asked.
  KaDbObjectId textAB(const KaGeVector3d& normal, double oblique, bool mirroredX = false, bool mirroredY = false)
  {
    KaSmartPtr<KaDbText> p = KaDbText::createObject();
    p->setNormal(normal);
    p->setPosition({0, 0, 0});
    p->setHeight(1);
    p->setOblique(oblique);
    p->mirrorInX(mirroredX);
    p->mirrorInY(mirroredY);
    p->setTextString(KaString(L"AB"));
    return add(p.get());
  }
  KaDbObjectId line(const KaGePoint3d& a, const KaGePoint3d& b, const KaDbObjectId& layer = KaDbObjectId())
  {
    KaSmartPtr<KaDbLine> p = KaDbLine::createObject();
    p->setStartPoint(a);
    p->setEndPoint(b);
    if (layer.isValid())
      p->setLayer(layer);
    return add(p.get());
  }
  KaDbObjectId circle(const KaGePoint3d& c, double r, const KaGeVector3d& normal = KaGeVector3d::kZAxis)
  {
    KaSmartPtr<KaDbCircle> p = KaDbCircle::createObject();
    p->setNormal(normal);
    p->setCenter(c);
    p->setRadius(r);
    return add(p.get());
  }
  KaDbObjectId layer(const wchar_t* name, bool off)
  {
    KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    pLayer->setIsOff(off);
    return pLayers->add(pLayer.get());
  }
  KaResult explode(KaDbEntityPtrArray& pieces, const KaArray<const KaRxClass*>& unclipped = {})
  {
    return m_pViewport->explodeGeometry(pieces, unclipped);
  }
  // The lines among the pieces, as "x0,y0-x1,y1" to millimetres.
  static std::vector<std::string> lines(const KaDbEntityPtrArray& pieces)
  {
    std::vector<std::string> out;
    for (unsigned i = 0; i < pieces.length(); ++i)
      if (const KaDbLine* p = KaDbLine::cast(pieces[i].get()))
      {
        char text[96];
        std::snprintf(text, sizeof text, "%.3f,%.3f-%.3f,%.3f", p->startPoint().x, p->startPoint().y,
                      p->endPoint().x, p->endPoint().y);
        out.emplace_back(text);
      }
    return out;
  }
  KaDbViewportPtr m_pViewport;
};

// Segments through the square: cut at its sides, left out beyond it, whole inside it.
TEST_F(ViewportExplode, LinesAreCutAtTheOutline)
{
  struct Row
  {
    KaGePoint3d a, b;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {{-10, 0, 0}, {10, 0, 0}, {"8.000,10.000-12.000,10.000"}},
      {{0, -10, 0}, {0, 1, 0}, {"10.000,8.000-10.000,10.500"}},
      {{1, 1, 0}, {2, 2, 0}, {"10.500,10.500-11.000,11.000"}},
      {{100, 100, 0}, {101, 100, 0}, {}},
      {{-10, -10, 0}, {10, 10, 0}, {"8.000,8.000-12.000,12.000"}},
  };
  for (const Row& row : rows)
  {
    const KaDbObjectId id = line(row.a, row.b);
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), eOk);
    EXPECT_EQ(lines(pieces), row.expected) << row.a.x << "," << row.a.y;
    id.safeOpenObject(KaDb::kForWrite)->erase();
  }
}

// A circle inside stays a circle at half size; one round the corners leaves four arcs; one beyond the
// square's reach (all of it farther out than the sides) leaves nothing.
TEST_F(ViewportExplode, CirclesBecomeArcsWhereTheOutlineCrossesThem)
{
  circle({0, 0, 0}, 2);
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const KaDbCircle* pCircle = KaDbCircle::cast(pieces[0].get());
  ASSERT_NE(pCircle, nullptr);
  EXPECT_TRUE(kaNear(pCircle->center(), KaGePoint3d(10, 10, 0)));
  EXPECT_TRUE(kaNear(pCircle->radius(), 1.0));

  circle({0, 0, 0}, 5);
  circle({0, 0, 0}, 6);
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 5u);
  const double half = std::atan2(1.5, 2.0);
  for (unsigned i = 1; i < 5; ++i)
  {
    const KaDbArc* pArc = KaDbArc::cast(pieces[i].get());
    ASSERT_NE(pArc, nullptr);
    EXPECT_TRUE(kaNear(pArc->radius(), 2.5));
    const double sweep = std::fmod(pArc->endAngle() - pArc->startAngle() + 2 * std::numbers::pi, 2 * std::numbers::pi);
    EXPECT_NEAR(sweep, std::numbers::pi / 2 - 2 * half, 1e-9);
    // Each arc is centred on a diagonal.
    const double mid = pArc->startAngle() + sweep / 2;
    EXPECT_NEAR(std::fmod(mid, std::numbers::pi / 2), std::numbers::pi / 4, 1e-9);
  }
}

// An ellipse is cut where the sides meet it, as ellipse pieces; seen mirrored (the view from below)
// its pieces run the same way round on the sheet.
TEST_F(ViewportExplode, EllipsesAreCutIntoEllipsePieces)
{
  const double cut = std::acos(2.0 / 3.0);
  for (const double dirZ : {1.0, -1.0})
  {
    m_pViewport->setViewDirection({0, 0, dirZ});
    KaSmartPtr<KaDbEllipse> pEllipse = KaDbEllipse::createObject();
    pEllipse->set({0, 0, 0}, KaGeVector3d::kZAxis, {6, 0, 0}, 0.5);
    const KaDbObjectId id = add(pEllipse.get());
    pEllipse.release();
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), 2u) << dirZ;
    for (unsigned i = 0; i < 2; ++i)
    {
      const KaDbEllipse* p = KaDbEllipse::cast(pieces[i].get());
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(kaNear(p->center(), KaGePoint3d(10, 10, 0)));
      EXPECT_NEAR(p->majorAxis().length(), 3.0, 1e-9);
      EXPECT_NEAR(p->radiusRatio(), 0.5, 1e-9);
      // Each piece spans the top or the bottom between the cuts at x = 8 and x = 12.
      const KaGePoint3d s = p->pointAtParam(p->startParam()), e = p->pointAtParam(p->endParam());
      EXPECT_NEAR(std::abs(s.x - 10), 2.0, 1e-9) << dirZ;
      EXPECT_NEAR(std::abs(e.x - 10), 2.0, 1e-9) << dirZ;
      const double sweep = std::fmod(p->endParam() - p->startParam() + 2 * std::numbers::pi, 2 * std::numbers::pi);
      EXPECT_NEAR(sweep, std::numbers::pi - 2 * cut, 1e-9) << dirZ;
    }
    id.safeOpenObject(KaDb::kForWrite)->erase();
  }
}

// Frozen in the viewport or off: not shown, not exploded; a block's layer-0 ByBlock line shows on the
// reference's layer in its colour and is cut like any other.
TEST_F(ViewportExplode, WhatTheViewportDoesNotShowStaysOut)
{
  const KaDbObjectId frozen = layer(L"FrozenHere", false);
  const KaDbObjectId off = layer(L"Off", true);
  const KaDbObjectId shown = layer(L"Shown", false);
  line({-10, 0, 0}, {10, 0, 0}, frozen);
  line({-10, 0, 0}, {10, 0, 0}, off);
  KaDbObjectIdArray ids;
  ids.append(frozen);
  m_pViewport->freezeLayersInViewport(ids);

  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"B"));
  const KaDbObjectId block = pTable->add(pBlock.get());
  KaSmartPtr<KaDbLine> pInBlock = KaDbLine::createObject();
  pInBlock->setStartPoint({0, 0, 0});
  pInBlock->setEndPoint({20, 0, 0});
  pInBlock->setColorIndex(0); // ByBlock
  pBlock->appendKaDbEntity(pInBlock.get());
  pBlock.release();
  pTable.release();
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  pRef->setBlockTableRecord(block);
  pRef->setPosition({-10, 2, 0});
  pRef->setLayer(shown);
  pRef->setColorIndex(1);
  add(pRef.get());
  pRef.release();

  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), std::vector<std::string>{"8.000,11.000-12.000,11.000"});
  ASSERT_EQ(pieces.length(), 1u);
  EXPECT_EQ(pieces[0]->layerId(), shown);
  EXPECT_EQ(pieces[0]->colorIndex(), 1);
}

// A block reference clipped by a spatial filter shows only what its boundary keeps (or, inverted, what
// lies outside it), the boundary moving with the reference; a clip explode cannot apply is refused where
// the reference shows and left out where it lies beyond the outline.
TEST_F(ViewportExplode, ClippedBlockReferencesAreCutAtTheirBoundary)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"C"));
  const KaDbObjectId block = pTable->add(pBlock.get());
  for (const double y : {0.0, 2.0})
  {
    KaSmartPtr<KaDbLine> pInBlock = KaDbLine::createObject();
    pInBlock->setStartPoint({-10, y, 0});
    pInBlock->setEndPoint({10, y, 0});
    pBlock->appendKaDbEntity(pInBlock.get());
  }
  pBlock.release();
  pTable.release();
  KaDbObjectId ref;
  const KaDbObjectId filter = insertWithFilter(block, &ref);
  const auto change = [&](const std::function<void(KaDbSpatialFilter*)>& how) {
    KaDbSpatialFilterPtr p = KaDbSpatialFilter::cast(filter.safeOpenObject(KaDb::kForWrite).get());
    how(p.get());
  };
  KaArray<KaGePoint2d> corners;
  corners.append(KaGePoint2d(-1, -1));
  corners.append(KaGePoint2d(1, 1));
  change([&](KaDbSpatialFilter* p) {
    p->setDefinition(corners, KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip, KaDbSpatialFilter::kNoClip,
                     true);
  });

  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), std::vector<std::string>{"9.500,10.000-10.500,10.000"});

  change([](KaDbSpatialFilter* p) { p->setFilterInverted(true); });
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), (std::vector<std::string>{"8.000,10.000-9.500,10.000", "10.500,10.000-12.000,10.000",
                                                     "8.000,11.000-12.000,11.000"}));
  change([](KaDbSpatialFilter* p) { p->setFilterInverted(false); });

  // Moved, the reference takes its boundary along.
  KaDbBlockReference::cast(ref.safeOpenObject(KaDb::kForWrite).get())->setPosition({1, 0, 0});
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), std::vector<std::string>{"10.000,10.000-11.000,10.000"});

  // Switched off, the clip keeps everything.
  change([&](KaDbSpatialFilter* p) {
    p->setDefinition(corners, KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip, KaDbSpatialFilter::kNoClip, false);
  });
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces).size(), 2u);

  // A boundary of no area cannot clip: refused where the reference shows, left out beyond.
  KaArray<KaGePoint2d> flatCorners;
  flatCorners.append(KaGePoint2d(-1, 0));
  flatCorners.append(KaGePoint2d(1, 0));
  change([&](KaDbSpatialFilter* p) {
    p->setDefinition(flatCorners, KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip, KaDbSpatialFilter::kNoClip,
                     true);
  });
  pieces.setLogicalLength(0);
  EXPECT_EQ(explode(pieces), eNotImplementedYet);
  EXPECT_TRUE(pieces.isEmpty());
  EXPECT_TRUE(logged(L"INSERT handle " + ref.getHandle().ascii() + L": not exploded, the clip boundary"));
  KaDbBlockReference::cast(ref.safeOpenObject(KaDb::kForWrite).get())->setPosition({100, 100, 0});
  EXPECT_EQ(explode(pieces), eOk);
  EXPECT_TRUE(pieces.isEmpty());
}

// A clip the sheet cannot hold as an outline cuts the model before the view flattens it: its clipping
// planes cut along the boundary's normal, a boundary seen edge on keeps the slab it stands for, and one
// seen through the camera keeps what lies within it.
TEST_F(ViewportExplode, ClipVolumesCutTheModelBeforeItIsSeen)
{
  struct Case
  {
    const char* name;
    KaGeVector3d normal;
    double front, back;
    bool perspective;
    std::vector<std::string> expected;
    bool inverted = false;
  };
  const double none = KaDbSpatialFilter::kNoClip;
  const Case cases[] = {
      {"front plane", KaGeVector3d::kZAxis, 1.0, none, false, {"9.750,10.000-10.083,10.000", "9.500,11.000-10.500,11.000"}},
      {"back plane", KaGeVector3d::kZAxis, none, 0.0, false, {"10.000,10.000-10.250,10.000", "9.500,11.000-10.500,11.000"}},
      {"planes leaving nothing", KaGeVector3d::kZAxis, -4.0, -5.0, false, {}},
      // Inverted, it keeps what lies outside the slab the boundary and its plane close.
      {"inverted front plane", KaGeVector3d::kZAxis, 1.0, none, false,
       {"10.083,10.000-10.250,10.000", "8.000,11.000-9.500,11.000", "10.500,11.000-12.000,11.000"}, true},
      // Edge on, the boundary's plane runs along the model's Y and Z: it keeps Z from -1 to 3 at Y 0.
      {"edge on", KaGeVector3d::kXAxis, none, none, false, {"9.917,10.000-10.250,10.000"}},
      // Through the camera ten units above, the rising line shows nearer the camera the larger.
      {"through the camera", KaGeVector3d::kZAxis, none, none, true, {"9.808,10.000-10.357,10.000", "9.500,11.000-10.500,11.000"}},
  };
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"V"));
  const KaDbObjectId block = pTable->add(pBlock.get());
  // A line rising through the boundary's plane, and one lying in it beyond the edge-on slab.
  for (const auto& [a, b] : {std::pair{KaGePoint3d(-0.5, 0, -3), KaGePoint3d(0.5, 0, 3)},
                             std::pair{KaGePoint3d(-10, 2, 0), KaGePoint3d(10, 2, 0)}})
  {
    KaSmartPtr<KaDbLine> pInBlock = KaDbLine::createObject();
    pInBlock->setStartPoint(a);
    pInBlock->setEndPoint(b);
    pBlock->appendKaDbEntity(pInBlock.get());
  }
  pBlock.release();
  pTable.release();
  const KaDbObjectId filter = insertWithFilter(block);
  KaArray<KaGePoint2d> corners;
  corners.append(KaGePoint2d(-1, -1));
  corners.append(KaGePoint2d(1, 3));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      KaDbSpatialFilterPtr p = KaDbSpatialFilter::cast(filter.safeOpenObject(KaDb::kForWrite).get());
      p->setDefinition(corners, c.normal, 0.0, c.front, c.back, true);
      p->setFilterInverted(c.inverted);
    }
    if (c.perspective)
    {
      m_pViewport->setPerspectiveOn();
      m_pViewport->setViewDirection({0, 0, 10});
    }
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), eOk);
    std::vector<std::string> found = lines(pieces);
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
}

// Seen in perspective, what lies in the target's plane keeps the viewport's scale, what is halfway to the
// camera shows twice as large, and what reaches behind the camera is cut before it; curves facing the
// camera stay curves, others become chords.
TEST_F(ViewportExplode, PerspectiveViewsAreFlattenedThroughTheCamera)
{
  m_pViewport->setPerspectiveOn();
  m_pViewport->setViewDirection({0, 0, 10});
  const KaDbObjectId inPlane = line({-10, 0, 0}, {10, 0, 0});
  const KaDbObjectId near = line({-1, 1, 5}, {1, 1, 5});
  const KaDbObjectId through = line({1, -1, 0}, {1, -1, 20});
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), (std::vector<std::string>{"8.000,10.000-12.000,10.000", "9.000,11.000-11.000,11.000",
                                                     "10.500,9.500-12.000,8.000"}));
  for (const KaDbObjectId& id : {inPlane, near, through})
    id.safeOpenObject(KaDb::kForWrite)->erase();

  // A circle in the target's plane faces the camera: a circle at the viewport's scale.
  circle({0, 0, 0}, 1);
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 1u);
  const KaDbCircle* pCircle = KaDbCircle::cast(pieces[0].get());
  ASSERT_NE(pCircle, nullptr);
  EXPECT_TRUE(kaNear(pCircle->center(), KaGePoint3d(10, 10, 0)));
  EXPECT_TRUE(kaNear(pCircle->radius(), 0.5));

  // One seen at a slant: chords, every point on the ellipse the camera sees.
  circle({0, 0, 0}, 1, KaGeVector3d(1, 0, 1));
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_GT(pieces.length(), 8u);
  for (unsigned i = 1; i < pieces.length(); ++i)
    EXPECT_NE(KaDbLine::cast(pieces[i].get()), nullptr) << i;
}

// Flat figures facing the camera (text, fills, points) are placed whole, scaled by their nearness; what
// stands behind the camera shows nothing; text at a slant to the camera is refused, named; a fill at a
// slant is laid on the sheet corner by corner.
TEST_F(ViewportExplode, PerspectiveFiguresFacingTheCameraAreScaled)
{
  m_pViewport->setPerspectiveOn();
  m_pViewport->setViewDirection({0, 0, 10});
  KaSmartPtr<KaDbText> pText = KaDbText::createObject();
  pText->setPosition({1, 1, 5});
  pText->setHeight(0.5);
  pText->setTextString(KaString(L"T"));
  add(pText.get());
  KaSmartPtr<KaDbText> pBehind = KaDbText::createObject();
  pBehind->setPosition({0, 0, 12});
  pBehind->setTextString(KaString(L"B"));
  add(pBehind.get());
  KaSmartPtr<KaDbSolid> pFill = KaDbSolid::createObject();
  const KaGePoint3d corners[4] = {{-2, -2, 0}, {-1, -2, 0}, {-2, -1, 0}, {-1, -1, 0}};
  for (KaUInt16 i = 0; i < 4; ++i)
    pFill->setPointAt(i, corners[i]);
  add(pFill.get());
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 2u);
  const KaDbText* pPlaced = KaDbText::cast(pieces[0].get());
  ASSERT_NE(pPlaced, nullptr);
  EXPECT_TRUE(kaNear(pPlaced->position(), KaGePoint3d(11, 11, 0)));
  EXPECT_TRUE(kaNear(pPlaced->height(), 0.5));
  EXPECT_EQ(pPlaced->textString(), KaString(L"T"));
  const KaDbSolid* pSolid = KaDbSolid::cast(pieces[1].get());
  ASSERT_NE(pSolid, nullptr);
  KaGePoint3d first;
  pSolid->getPointAt(0, first);
  EXPECT_TRUE(kaNear(first, KaGePoint3d(9, 9, 0)));

  KaSmartPtr<KaDbText> pSlanted = KaDbText::createObject();
  pSlanted->setNormal({1, 0, 0});
  pSlanted->setPosition({1, 0, 0});
  pSlanted->setTextString(KaString(L"S"));
  const KaDbObjectId slanted = add(pSlanted.get());
  pSlanted.release();
  pieces.setLogicalLength(0);
  EXPECT_EQ(explode(pieces), eNotImplementedYet);
  EXPECT_TRUE(pieces.isEmpty());
  EXPECT_TRUE(logged(L"text not facing the camera is not flattened through a perspective view"));

  slanted.safeOpenObject(KaDb::kForWrite)->erase();

  // A fill at a slant: each corner as the camera sees it, the fill laid on the sheet.
  KaSmartPtr<KaDbSolid> pTilted = KaDbSolid::createObject();
  pTilted->setNormal(KaGeVector3d(1, 0, 1).normal());
  const KaGePoint3d slantedCorners[4] = {{-1, -2, 1}, {0, -2, 0}, {-1, -1, 1}, {0, -1, 0}};
  for (KaUInt16 i = 0; i < 4; ++i)
    pTilted->setPointAt(i, slantedCorners[i]);
  add(pTilted.get());
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 3u);
  const KaDbSolid* pSeen = KaDbSolid::cast(pieces[2].get());
  ASSERT_NE(pSeen, nullptr);
  KaGePoint3d seen[4];
  for (KaUInt16 i = 0; i < 4; ++i)
    pSeen->getPointAt(i, seen[i]);
  EXPECT_TRUE(kaNear(seen[0], KaGePoint3d(10 - 5.0 / 9, 10 - 10.0 / 9, 0)));
  EXPECT_TRUE(kaNear(seen[1], KaGePoint3d(10, 9, 0)));
  EXPECT_TRUE(kaNear(seen[2], KaGePoint3d(10 - 5.0 / 9, 10 - 5.0 / 9, 0)));
  EXPECT_TRUE(kaNear(seen[3], KaGePoint3d(10, 9.5, 0)));
}

// Rays run toward their vanishing point, or across the sheet at a constant depth.
TEST_F(ViewportExplode, PerspectiveRaysRunToTheirVanishingPoint)
{
  m_pViewport->setPerspectiveOn();
  m_pViewport->setViewDirection({0, 0, 10});
  KaSmartPtr<KaDbRay> pAway = KaDbRay::createObject();
  pAway->setBasePoint({0, 1, 0});
  pAway->setUnitDir({0, 0, -1});
  add(pAway.get());
  KaSmartPtr<KaDbRay> pAcross = KaDbRay::createObject();
  pAcross->setBasePoint({0, -1, 0});
  pAcross->setUnitDir({1, 0, 0});
  add(pAcross.get());
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), (std::vector<std::string>{"10.000,10.500-10.000,10.000", "10.000,9.500-12.000,9.500"}));
}

// A loaded external reference shows its drawing's model space, placed by the reference and cut like the
// rest; its layers are the host's standing for them (frozen there, frozen here), its layer "0" the
// reference's. One whose drawing is not loaded is refused.
TEST_F(ViewportExplode, ExternalReferencesShowTheirDrawing)
{
  KaDbDatabasePtr pX = m_host.createDatabase(true);
  KaDbLayerTablePtr pXLayers = KaDbLayerTable::cast(pX->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
  KaDbLayerTableRecordPtr pWalls = KaDbLayerTableRecord::createObject();
  pWalls->setName(KaString(L"WALLS"));
  const KaDbObjectId walls = pXLayers->add(pWalls.get());
  pWalls.release();
  pXLayers.release();
  {
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pX->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    for (const auto& [y, layerId] : {std::pair{0.0, walls}, std::pair{1.0, pX->getLayerZeroId()}})
    {
      KaSmartPtr<KaDbLine> p = KaDbLine::createObject();
      p->setDatabaseDefaults(pX.get());
      p->setStartPoint({-10, y, 0});
      p->setEndPoint({10, y, 0});
      p->setLayer(layerId);
      pModel->appendKaDbEntity(p.get());
    }
  }
  KaDbBlockTableRecordPtr pBlock = KaDbXRefManExt::addNewXRefDefBlock(m_pDb.get(), KaString(L"x.dwg"), KaString(L"X"), false);
  const KaDbObjectId dependent = KaDbXRefManExt::addNewXRefDependentLayer(pBlock.get(), KaString(L"WALLS"))->objectId();
  const KaDbObjectId block = pBlock->objectId();
  pBlock.release();
  const KaDbObjectId shown = layer(L"Shown", false);
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  pRef->setBlockTableRecord(block);
  pRef->setLayer(shown);
  const KaDbObjectId ref = add(pRef.get());
  pRef.release();
  const auto link = [&](KaDbDatabase* pDrawing) {
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordImpl::getImpl(p.get())->m_pXrefDatabase = pDrawing;
  };

  // Not loaded, it shows nothing: left out, named.
  const KaDbObjectId host = line({-10, 2, 0}, {10, 2, 0});
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), std::vector<std::string>{"8.000,11.000-12.000,11.000"});
  EXPECT_TRUE(logged(L"INSERT handle " + ref.getHandle().ascii() + L": left out, its external reference's drawing is not loaded"));
  host.safeOpenObject(KaDb::kForWrite)->erase();
  pieces.setLogicalLength(0);

  link(pX.get());
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), (std::vector<std::string>{"8.000,10.000-12.000,10.000", "8.000,10.500-12.000,10.500"}));
  ASSERT_EQ(pieces.length(), 2u);
  EXPECT_EQ(pieces[0]->layerId(), dependent);
  EXPECT_EQ(pieces[1]->layerId(), shown);
  for (unsigned i = 0; i < pieces.length(); ++i)
    EXPECT_EQ(pieces[i]->linetypeId().database(), m_pDb.get()) << i;
  // The pieces belong to the drawing: they go into its paper space.
  EXPECT_FALSE(add(pieces[0].get(), m_pDb->getPaperSpaceId()).isNull());

  KaDbObjectIdArray frozen;
  frozen.append(dependent);
  m_pViewport->freezeLayersInViewport(frozen);
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), std::vector<std::string>{"8.000,10.500-12.000,10.500"});

  // A piece that names records of its own (a 3D polyline its vertices) comes over as its segments.
  {
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pX->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    KaDb3dPolylinePtr pTriangle = KaDb3dPolyline::createObject();
    pTriangle->setDatabaseDefaults(pX.get());
    pModel->appendKaDbEntity(pTriangle.get());
    for (const KaGePoint3d& at : {KaGePoint3d(-1, -1, 0), KaGePoint3d(1, -1, 0), KaGePoint3d(0, 1, 0)})
    {
      KaDb3dPolylineVertexPtr pVertex = KaDb3dPolylineVertex::createObject();
      pVertex->setPosition(at);
      pTriangle->appendVertex(pVertex.get());
    }
    pTriangle->setClosed(true);
  }
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), (std::vector<std::string>{"8.000,10.500-12.000,10.500", "9.500,9.500-10.500,9.500",
                                                     "10.500,9.500-10.000,10.500", "10.000,10.500-9.500,9.500"}));
  for (unsigned i = 0; i < pieces.length(); ++i)
    EXPECT_EQ(pieces[i]->database(), m_pDb.get()) << i;
  link(nullptr);
}

// Rays and construction lines are cut like segments; text partly outside is kept whole and named;
// classes given to keep whole come out uncut.
TEST_F(ViewportExplode, RaysTextAndUnclippedClasses)
{
  KaSmartPtr<KaDbRay> pRay = KaDbRay::createObject();
  pRay->setBasePoint({0, 0, 0});
  pRay->setUnitDir({0, 1, 0});
  add(pRay.get());
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), std::vector<std::string>{"10.000,10.000-10.000,12.000"});

  KaSmartPtr<KaDbText> pText = KaDbText::createObject();
  pText->setPosition({3, 0, 0});
  pText->setHeight(1);
  pText->setTextString(KaString(L"ACROSS THE EDGE"));
  add(pText.get());
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces), eOk);
  ASSERT_EQ(pieces.length(), 2u);
  const KaDbText* pPlaced = KaDbText::cast(pieces[1].get());
  ASSERT_NE(pPlaced, nullptr);
  EXPECT_TRUE(kaNear(pPlaced->position(), KaGePoint3d(11.5, 10, 0)));
  EXPECT_TRUE(kaNear(pPlaced->height(), 0.5));
  EXPECT_TRUE(logged(L"text kept whole"));

  line({-10, -1, 0}, {10, -1, 0});
  KaArray<const KaRxClass*> whole;
  whole.append(KaDbLine::desc());
  pieces.setLogicalLength(0);
  ASSERT_EQ(explode(pieces, whole), eOk);
  EXPECT_EQ(lines(pieces), (std::vector<std::string>{"10.000,10.000-10.000,12.000", "5.000,9.500-15.000,9.500"}));
}

// What cannot be cut exactly refuses the whole explode, named, with nothing appended; the sheet's own
// viewport and a viewport in no drawing are refused too.
TEST_F(ViewportExplode, RefusalsLeaveThePiecesAlone)
{
  line({-10, 0, 0}, {10, 0, 0});
  circle({0, 0, 0}, 3, KaGeVector3d::kXAxis);
  KaDbEntityPtrArray pieces;
  EXPECT_EQ(explode(pieces), eNotImplementedYet);
  EXPECT_TRUE(pieces.isEmpty());
  EXPECT_TRUE(logged(L"as an ellipse"));

  KaDbViewportPtr pLoose = KaDbViewport::createObject();
  EXPECT_EQ(pLoose->explodeGeometry(pieces), static_cast<KaResult>(153));
  KaDbBlockTableRecordPtr pPaper =
      KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
  KaDbObjectIteratorPtr pIter = pPaper->newIterator();
  KaDbViewportPtr pOverall = KaDbViewport::cast(pIter->entity().get());
  ASSERT_FALSE(pOverall.isNull());
  EXPECT_EQ(pOverall->explodeGeometry(pieces), static_cast<KaResult>(153));
  pOverall.release();
  pPaper.release();

}

// Front and back clipping of the view leave the explode whole: only the outline cuts.
TEST_F(ViewportExplode, FrontAndBackClippingDoNotCut)
{
  line({-10, 0, 5}, {10, 0, 5});
  m_pViewport->setFrontClipOn();
  m_pViewport->setFrontClipDistance(1);
  m_pViewport->setBackClipOn();
  m_pViewport->setBackClipDistance(2);
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), (std::vector<std::string>{"8.000,10.000-12.000,10.000"}));
}

// A polyline is cut through its segments; one with width is refused (its outline would be lost).
TEST_F(ViewportExplode, PolylinesAreCutThroughTheirPieces)
{
  KaSmartPtr<KaDbPolyline> pPolyline = KaDbPolyline::createObject();
  pPolyline->addVertexAt(0, {-10, 0});
  pPolyline->addVertexAt(1, {0, 0});
  pPolyline->addVertexAt(2, {0, 10});
  const KaDbObjectId id = add(pPolyline.get());
  pPolyline.release();
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  EXPECT_EQ(lines(pieces), (std::vector<std::string>{"8.000,10.000-10.000,10.000", "10.000,10.000-10.000,12.000"}));

  KaSmartPtr<KaDbPolyline> pWide = KaDbPolyline::cast(id.safeOpenObject(KaDb::kForWrite).get());
  pWide->setConstantWidth(1);
  pWide.release();
  pieces.setLogicalLength(0);
  EXPECT_EQ(explode(pieces), eNotImplementedYet);
  EXPECT_TRUE(pieces.isEmpty());
  EXPECT_TRUE(logged(L"LWPOLYLINE handle " + id.getHandle().ascii() + L": not exploded, a polyline with width"));
}

// Clipped by a circle or an ellipse of the sheet: a line through its centre is cut at its outline
// (within the chords that stand for it).
TEST_F(ViewportExplode, ClipEntityGivesTheOutline)
{
  struct Row
  {
    const char* what;
    std::function<KaDbEntityPtr()> make;
    double x0, x1;
  };
  const Row rows[] = {
      {"circle",
       [] {
         KaSmartPtr<KaDbCircle> p = KaDbCircle::createObject();
         p->setCenter({10, 10, 0});
         p->setRadius(1);
         return KaDbEntityPtr(p.get());
       },
       9.0, 11.0},
      {"ellipse",
       [] {
         KaSmartPtr<KaDbEllipse> p = KaDbEllipse::createObject();
         p->set({10, 10, 0}, KaGeVector3d::kZAxis, {1.5, 0, 0}, 0.5);
         return KaDbEntityPtr(p.get());
       },
       8.5, 11.5},
  };
  line({-10, 0, 0}, {10, 0, 0});
  for (const Row& row : rows)
  {
    KaDbEntityPtr pClip = row.make();
    const KaDbObjectId clip = add(pClip.get(), m_pDb->getPaperSpaceId());
    pClip.release();
    m_pViewport->setNonRectClipEntityId(clip);
    m_pViewport->setNonRectClipOn();
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), eOk) << row.what;
    ASSERT_EQ(pieces.length(), 1u) << row.what;
    const KaDbLine* p = KaDbLine::cast(pieces[0].get());
    EXPECT_NEAR(p->startPoint().x, row.x0, 1e-3) << row.what;
    EXPECT_NEAR(p->endPoint().x, row.x1, 1e-3) << row.what;

    KaArray<int> counts;
    KaArray<KaGePoint3d> points;
    EXPECT_TRUE(kadbExtractViewportClippingBoundary(m_pViewport.get(), counts, points, 0.01));
    ASSERT_EQ(counts.length(), 1u) << row.what;
    EXPECT_GE(counts[0], 8) << row.what;
  }
  // A clip entity that draws no outline refuses the explode rather than cut at the rectangle.
  KaSmartPtr<KaDbLine> pOpen = KaDbLine::createObject();
  pOpen->setEndPoint({1, 1, 0});
  m_pViewport->setNonRectClipEntityId(add(pOpen.get(), m_pDb->getPaperSpaceId()));
  pOpen.release();
  KaDbEntityPtrArray pieces;
  EXPECT_EQ(explode(pieces), static_cast<KaResult>(153));
  EXPECT_TRUE(logged(L"its clip entity gives no closed outline"));
}

// The model-to-paper transform: the view's centre lands on the viewport's centre, scaled by paper
// height over view height; a twisted view turns model space on the sheet.
TEST_F(ViewportExplode, ModelToPaperTransform)
{
  m_pViewport->setViewTarget({5, 5, 0});
  m_pViewport->setViewCenter({1, 0});
  const KaGeMatrix3d m = m_pViewport->msWcsToPsWcs();
  EXPECT_TRUE(kaNear(m * KaGePoint3d(6, 5, 0), KaGePoint3d(10, 10, 0)));
  EXPECT_TRUE(kaNear(m * KaGePoint3d(6, 7, 0), KaGePoint3d(10, 11, 0)));
  m_pViewport->setTwistAngle(std::numbers::pi / 2);
  const KaGeMatrix3d t = m_pViewport->msWcsToPsWcs();
  const KaGePoint3d a = t * KaGePoint3d(5, 5, 0), b = t * KaGePoint3d(5, 7, 0);
  EXPECT_NEAR(a.distanceTo(b), 1.0, 1e-9);
  EXPECT_NEAR(std::abs(b.x - a.x), 1.0, 1e-9);
}
} // namespace

// Text at a slant to a parallel view is flattened as the view shows it: the foreshortened height, the width
// factor that keeps its length, the oblique angle its glyphs lean by; seen edge on it is left out, noted.
TEST_F(ViewportExplode, TextAtASlantIsFlattenedAsTheViewShowsIt)
{
  const double s = std::sqrt(0.5);
  struct Case
  {
    const char* name;
    KaGeVector3d normal;
    double oblique;
    bool shown;
    double height, width, leaning, rotation;
  };
  const Case cases[] = {
      {"tilted about X", {0, -s, s}, 0.0, true, 0.5 * s, 1 / s, 0.0, 0.0},
      {"tilted about X, leaning", {0, -s, s}, std::numbers::pi / 6, true, 0.5 * s, 1 / s, std::atan(std::tan(std::numbers::pi / 6) / s), 0.0},
      {"tilted about Y", {s, 0, s}, 0.0, true, 0.5 * s, 1 / s, 0.0, std::numbers::pi / 2},
      {"edge on", {0, -1, 0}, 0.0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const KaDbObjectId id = textAB(c.normal, c.oblique);
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), c.shown ? 1u : 0u);
    if (c.shown)
    {
      const KaDbText* pFlat = KaDbText::cast(pieces[0].get());
      ASSERT_NE(pFlat, nullptr);
      EXPECT_TRUE(kaNear(pFlat->normal(), KaGeVector3d::kZAxis));
      EXPECT_TRUE(kaNear(pFlat->position(), KaGePoint3d(10, 10, 0)));
      EXPECT_TRUE(kaNear(pFlat->height(), c.height));
      EXPECT_TRUE(kaNear(pFlat->widthFactor(), c.width));
      EXPECT_TRUE(kaNear(pFlat->oblique(), c.leaning));
      EXPECT_TRUE(kaNear(pFlat->rotation(), c.rotation));
      EXPECT_EQ(pFlat->textString(), KaString(L"AB"));
    }
    else
      EXPECT_TRUE(logged(L"left out, the view sees the text edge on"));
    id.safeOpenObject(KaDb::kForWrite)->erase();
  }
}

namespace
{
// A fill's outline (corners 0, 1, 3, 2) on the sheet.
std::vector<KaGePoint3d> outlineOf(const KaDbSolid* pSolid)
{
  std::vector<KaGePoint3d> corners;
  for (KaUInt16 i : {0, 1, 3, 2})
  {
    KaGePoint3d p;
    pSolid->getPointAt(i, p);
    corners.push_back(p);
  }
  return corners;
}

double areaOf(const KaDbSolid* pSolid)
{
  const std::vector<KaGePoint3d> c = outlineOf(pSolid);
  double sum = 0.0;
  for (std::size_t i = 0; i < c.size(); ++i)
    sum += c[i].x * c[(i + 1) % c.size()].y - c[(i + 1) % c.size()].x * c[i].y;
  return std::abs(sum) / 2.0;
}

KaSmartPtr<KaDbSolid> fill(const KaGeVector3d& normal, const std::vector<KaGePoint3d>& corners, double thickness = 0.0)
{
  KaSmartPtr<KaDbSolid> p = KaDbSolid::createObject();
  p->setNormal(normal);
  for (KaUInt16 i = 0; i < 4; ++i)
    p->setPointAt(i, corners[std::min<std::size_t>(i, corners.size() - 1)]);
  p->setThickness(thickness);
  return p;
}

struct Fills
{
  std::size_t count = 0;
  double area = 0.0;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

Fills fillsOf(const KaDbEntityPtrArray& pieces)
{
  Fills f;
  for (unsigned i = 0; i < pieces.length(); ++i)
    if (const KaDbSolid* p = KaDbSolid::cast(pieces[i].get()))
    {
      ++f.count;
      f.area += areaOf(p);
      for (const KaGePoint3d& c : outlineOf(p))
      {
        f.x0 = std::min(f.x0, c.x), f.y0 = std::min(f.y0, c.y);
        f.x1 = std::max(f.x1, c.x), f.y1 = std::max(f.y1, c.y);
      }
    }
  return f;
}
} // namespace

// Mirrored text at a slant, and text whose plane the view sees from behind, flatten as a mirror would leave
// them: backwards (the flag turned when the view reflects the plane), the oblique angle negated.
TEST_F(ViewportExplode, MirroredTextAtASlantKeepsItsMirror)
{
  const double s = std::sqrt(0.5);
  const double lean = std::numbers::pi / 6;
  struct Case
  {
    const char* name;
    KaGeVector3d normal;
    bool mirroredX, mirroredY;
    bool flatX, flatY;
    double oblique;
  };
  const double seen = std::atan(std::tan(lean) / s);
  const Case cases[] = {
      {"mirrored, tilted towards the view", {0, -s, s}, true, false, true, false, seen},
      {"upside down, tilted towards the view", {0, -s, s}, false, true, false, true, seen},
      {"seen from behind", {0, s, -s}, false, false, true, false, -seen},
      {"mirrored, seen from behind", {0, s, -s}, true, false, false, false, -seen},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const KaDbObjectId id = textAB(c.normal, lean, c.mirroredX, c.mirroredY);
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), eOk);
    ASSERT_EQ(pieces.length(), 1u);
    const KaDbText* pFlat = KaDbText::cast(pieces[0].get());
    ASSERT_NE(pFlat, nullptr);
    EXPECT_TRUE(kaNear(pFlat->normal(), KaGeVector3d::kZAxis));
    EXPECT_TRUE(kaNear(pFlat->position(), KaGePoint3d(10, 10, 0)));
    EXPECT_TRUE(kaNear(pFlat->height(), 0.5 * s));
    EXPECT_TRUE(kaNear(pFlat->widthFactor(), 1 / s));
    EXPECT_TRUE(kaNear(pFlat->rotation(), 0.0));
    EXPECT_TRUE(kaNear(pFlat->oblique(), c.oblique < 0 ? c.oblique + 2 * std::numbers::pi : c.oblique) ||
                kaNear(pFlat->oblique(), c.oblique));
    EXPECT_EQ(pFlat->isMirroredInX(), c.flatX);
    EXPECT_EQ(pFlat->isMirroredInY(), c.flatY);
    id.safeOpenObject(KaDb::kForWrite)->erase();
  }
}

// Fills the sheet cannot take whole, once refused, now go by their faces: the outline and, with a
// thickness, the top and sides; cut at a convex outline, before the camera and by a clip volume. What still
// cannot be cut exactly is refused, named.
TEST_F(ViewportExplode, FillsGoByTheirFaces)
{
  const double s = std::sqrt(0.5);
  struct Case
  {
    const char* name;
    bool perspective;
    std::function<KaSmartPtr<KaDbSolid>()> make;
    KaResult result;
    std::size_t count; // fills expected
    double area, x0, y0, x1, y1;
    const wchar_t* message = nullptr;
  };
  const Case cases[] = {
      // Facing the view with a thickness: the top covers the outline, the sides are seen edge on.
      {"thick, facing the view", false,
       [] { return fill(KaGeVector3d::kZAxis, {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, 2.0); }, eOk, 1, 1.0,
       9.5, 9.5, 10.5, 10.5},
      // Standing up with a thickness along X: its outline and top edge on, its floor and roof seen.
      {"thick, standing", false,
       [] { return fill(KaGeVector3d::kXAxis, {{0, -1, -1}, {0, 1, -1}, {0, -1, 1}, {0, 1, 1}}, 1.0); }, eOk, 1, 0.5,
       10, 9.5, 10.5, 10.5},
      // At a slant: one fill, the view's foreshortening in its corners.
      {"tilted", false,
       [s] { return fill(KaGeVector3d(0, -s, s), {{-1, -1, -1}, {1, -1, -1}, {-1, 1, 1}, {1, 1, 1}}); }, eOk, 1, 1.0,
       9.5, 9.5, 10.5, 10.5},
      {"across the outline", false,
       [] { return fill(KaGeVector3d::kZAxis, {{2, -1, 0}, {6, -1, 0}, {2, 1, 0}, {6, 1, 0}}); }, eOk, 1, 1.0, 11, 9.5,
       12, 10.5},
      {"seen edge on", false,
       [] { return fill(KaGeVector3d::kXAxis, {{0, -1, -1}, {0, 1, -1}, {0, -1, 1}, {0, 1, 1}}); }, eOk, 0, 0, 0, 0, 0,
       0, L"left out, the view sees the fill edge on"},
      // A crossed (bow-tie) fill across the outline: cut as the two triangles either side of its crossing.
      {"crossed, across the outline", false,
       [] { return fill(KaGeVector3d::kZAxis, {{2, -1, 0}, {6, -1, 0}, {6, 1, 0}, {2, 1, 0}}); }, eOk, 2, 0.5, 11, 9.5,
       12, 10.5},
      // A concave (arrowhead) fill across the outline: cut as the two triangles either side of its notch.
      {"concave, across the outline", false,
       [] { return fill(KaGeVector3d::kZAxis, {{2, -2, 0}, {6, 0, 0}, {3, 0, 0}, {2, 2, 0}}); }, eOk, 0, 1.0, 11, 9, 12,
       11},
      // Through the camera ten units above: a wall running past the camera is cut just before it; what
      // shows is a trapezoid from its foot to the sheet's lower edge.
      {"reaching the camera", true,
       [] { return fill(KaGeVector3d::kYAxis, {{-1, -1, 0}, {1, -1, 0}, {-1, -1, 20}, {1, -1, 20}}); }, eOk, 0, 3.75, 8,
       8, 12, 9.5},
      // A box five units high: its floor, its roof twice as large, and four sides between.
      {"thick, through the camera", true,
       [] { return fill(KaGeVector3d::kZAxis, {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, 5.0); }, eOk, 6, 0, 9,
       9, 11, 11},
      {"wholly behind the camera", true,
       [] { return fill(KaGeVector3d::kYAxis, {{-1, -1, 12}, {1, -1, 12}, {-1, -1, 14}, {1, -1, 14}}); }, eOk, 0, 0, 0,
       0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    if (c.perspective)
    {
      m_pViewport->setPerspectiveOn();
      m_pViewport->setViewDirection({0, 0, 10});
    }
    else
    {
      m_pViewport->setPerspectiveOff();
      m_pViewport->setViewDirection({0, 0, 1});
    }
    KaSmartPtr<KaDbSolid> pFill = c.make();
    const KaDbObjectId id = add(pFill.get());
    pFill.release();
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), c.result);
    if (c.message)
      EXPECT_TRUE(logged(c.message));
    if (c.result != eOk)
      EXPECT_TRUE(pieces.isEmpty());
    else
    {
      const Fills f = fillsOf(pieces);
      EXPECT_EQ(f.count, pieces.length());
      if (c.count)
        EXPECT_EQ(f.count, c.count);
      if (c.area > 0.0)
        EXPECT_NEAR(f.area, c.area, 1e-6);
      if (f.count)
      {
        EXPECT_NEAR(f.x0, c.x0, 1e-6);
        EXPECT_NEAR(f.y0, c.y0, 1e-6);
        EXPECT_NEAR(f.x1, c.x1, 1e-6);
        EXPECT_NEAR(f.y1, c.y1, 1e-6);
      }
      else
        EXPECT_EQ(c.x1, 0.0);
    }
    id.safeOpenObject(KaDb::kForWrite)->erase();
  }
}

// In perspective, slanted text is still refused (the camera bends its plane beyond what a text holds), but
// text wholly behind the camera shows nothing and text whose plane runs through the camera is left out.
TEST_F(ViewportExplode, PerspectiveSlantedTextBehindOrEdgeOn)
{
  m_pViewport->setPerspectiveOn();
  m_pViewport->setViewDirection({0, 0, 10});
  struct Case
  {
    const char* name;
    KaGePoint3d position;
    KaResult result;
    const wchar_t* message;
  };
  const Case cases[] = {
      {"behind the camera", {1, 0, 12}, eOk, nullptr},
      {"its plane through the camera", {0, 0, 0}, eOk, L"left out, the camera sees the text edge on"},
      {"at a slant before the camera", {1, 0, 0}, eNotImplementedYet,
       L"text not facing the camera is not flattened through a perspective view"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaSmartPtr<KaDbText> pText = KaDbText::createObject();
    pText->setNormal({1, 0, 0});
    pText->setPosition(c.position);
    pText->setHeight(0.5);
    pText->setTextString(KaString(L"S"));
    const KaDbObjectId id = add(pText.get());
    pText.release();
    KaDbEntityPtrArray pieces;
    EXPECT_EQ(explode(pieces), c.result);
    EXPECT_TRUE(pieces.isEmpty());
    if (c.message)
      EXPECT_TRUE(logged(c.message));
    id.safeOpenObject(KaDb::kForWrite)->erase();
  }
}

// A fill in a clipped block reference whose boundary has a front plane (a volume): cut by the boundary's
// sides and planes before it is seen, a boundary that is not convex by its triangles, an inverted volume
// keeping what lies outside.
TEST_F(ViewportExplode, FillsAreCutByClipVolumes)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"F"));
  const KaDbObjectId block = pTable->add(pBlock.get());
  KaSmartPtr<KaDbSolid> pInBlock = fill(KaGeVector3d::kZAxis, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}});
  pBlock->appendKaDbEntity(pInBlock.get());
  pInBlock.release();
  pBlock.release();
  pTable.release();
  const KaDbObjectId filter = insertWithFilter(block);
  struct Case
  {
    const char* name;
    std::vector<KaGePoint2d> boundary;
    bool inverted;
    double area, x0, y0, x1, y1;
  };
  const std::vector<KaGePoint2d> square = {{-1, -1}, {1, 3}};
  const std::vector<KaGePoint2d> ell = {{-1, -1}, {1, -1}, {1, 0.5}, {0.5, 0.5}, {0.5, 3}, {-1, 3}};
  const Case cases[] = {
      {"kept inside", square, false, 0.25, 10, 10, 10.5, 10.5},
      {"kept outside", square, true, 0.25, 10.5, 10, 11, 10.5},
      {"an L kept inside", ell, false, 0.1875, 10, 10, 10.5, 10.5},
      {"an L kept outside", ell, true, 0.3125, 10.25, 10, 11, 10.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      KaArray<KaGePoint2d> corners;
      for (const KaGePoint2d& p : c.boundary)
        corners.append(p);
      KaDbSpatialFilterPtr p = KaDbSpatialFilter::cast(filter.safeOpenObject(KaDb::kForWrite).get());
      p->setDefinition(corners, KaGeVector3d::kZAxis, 0.0, 1.0, KaDbSpatialFilter::kNoClip, true);
      p->setFilterInverted(c.inverted);
    }
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), eOk);
    const Fills f = fillsOf(pieces);
    EXPECT_EQ(f.count, pieces.length());
    EXPECT_NEAR(f.area, c.area, 1e-9);
    EXPECT_NEAR(f.x0, c.x0, 1e-9);
    EXPECT_NEAR(f.y0, c.y0, 1e-9);
    EXPECT_NEAR(f.x1, c.x1, 1e-9);
    EXPECT_NEAR(f.y1, c.y1, 1e-9);
  }
}

// A fill across an outline that is not one convex loop (an L-shaped clip entity) is cut slab by slab: what
// shows is the fill's part inside the L.
TEST_F(ViewportExplode, FillsAreCutAtAnyOutline)
{
  KaSmartPtr<KaDbPolyline> pL = KaDbPolyline::createObject();
  const KaGePoint2d corners[] = {{8, 8}, {12, 8}, {12, 10}, {10, 10}, {10, 12}, {8, 12}};
  for (unsigned i = 0; i < 6; ++i)
    pL->addVertexAt(i, corners[i]);
  pL->setClosed(true);
  const KaDbObjectId clip = add(pL.get(), m_pDb->getPaperSpaceId());
  pL.release();
  m_pViewport->setNonRectClipEntityId(clip);
  m_pViewport->setNonRectClipOn();
  KaSmartPtr<KaDbSolid> pFill = fill(KaGeVector3d::kZAxis, {{-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0}});
  add(pFill.get());
  pFill.release();
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(explode(pieces), eOk);
  const Fills f = fillsOf(pieces);
  EXPECT_EQ(f.count, pieces.length());
  EXPECT_NEAR(f.area, 3.0, 1e-9);
  EXPECT_NEAR(f.x0, 9, 1e-9);
  EXPECT_NEAR(f.y0, 9, 1e-9);
  EXPECT_NEAR(f.x1, 11, 1e-9);
  EXPECT_NEAR(f.y1, 11, 1e-9);
  // Nothing of it lies in the L's notch.
  for (unsigned i = 0; i < pieces.length(); ++i)
  {
    const std::vector<KaGePoint3d> c = outlineOf(KaDbSolid::cast(pieces[i].get()));
    KaGePoint3d mid;
    for (const KaGePoint3d& p : c)
      mid += p.asVector() / static_cast<double>(c.size());
    EXPECT_FALSE(mid.x > 10 + 1e-9 && mid.y > 10 + 1e-9) << i;
  }
}

// What neither lies flat on the sheet nor explodes (a 3D face at a slant) shows as the lines it draws, cut
// at the outline.
TEST_F(ViewportExplode, WhatDrawsLinesAtASlantShowsAsLines)
{
  struct Case
  {
    const char* name;
    double shift;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"inside", 0.0,
       {"9.500,10.500-9.500,9.500", "9.500,9.500-10.500,9.500", "10.500,10.500-9.500,10.500",
        "10.500,9.500-10.500,10.500"}},
      {"across the outline", 4.0,
       {"11.500,10.500-11.500,9.500", "11.500,9.500-12.000,9.500", "12.000,10.500-11.500,10.500"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaSmartPtr<KaDbFace> pFace = KaDbFace::createObject();
    const KaGePoint3d corners[4] = {{-1 + c.shift, -1, -1}, {1 + c.shift, -1, -1}, {1 + c.shift, 1, 1}, {-1 + c.shift, 1, 1}};
    for (KaUInt16 i = 0; i < 4; ++i)
      pFace->setVertexAt(i, corners[i]);
    const KaDbObjectId id = add(pFace.get());
    pFace.release();
    KaDbEntityPtrArray pieces;
    ASSERT_EQ(explode(pieces), eOk);
    std::vector<std::string> found = lines(pieces);
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(found.size(), pieces.length());
    id.safeOpenObject(KaDb::kForWrite)->erase();
  }
}
