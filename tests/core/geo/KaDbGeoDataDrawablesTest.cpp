#include "../tables/KaTablesFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbDatabase.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataChunks.h"
#include "KaDbGeoDataChunksPE.h"
#include "KaDbGeoDataMarker.h"
#include "KaDbGeoDataMarkerMeshGen.h"
#include "KaDbGeoDataProvidersString.h"
#include "KaGiRecordingDraw.h"
#include "KaGsRecordingView.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <algorithm>

#include <vector>

namespace
{
// A map extension that notes what it was asked to draw.
class RecordingMap : public KaDbGeoDataChunksPE
{
public:
  void drawChunks(KaGiViewportDraw*) override { calls.push_back("chunks"); }
  void drawProvidersString(KaGiViewportDraw*) override { calls.push_back("providers"); }
  void reserved() override {}
  bool isEnabled() override { return enabled; }

  bool enabled = true;
  std::vector<std::string> calls;
};

class GeoDrawables : public KaTablesTest
{
protected:
  // A view on a device of 1000 × 700 units whose right part, 800 × 600, it covers.
  static KaSmartPtr<KaGsRecordingView> view()
  {
    auto pDevice = std::make_shared<KaGsDCRect>();
    pDevice->xmin = 0;
    pDevice->xmax = 1000;
    pDevice->ymin = 0;
    pDevice->ymax = 700;
    KaSmartPtr<KaGsRecordingView> pView =
        KaRxObjectImpl<KaGsRecordingView>::createObject(KaGsClientViewInfo(), pDevice);
    KaGsDCRectDouble rect;
    rect.m_min = KaGePoint2d(200, 50);
    rect.m_max = KaGePoint2d(1000, 650);
    pView->setViewport(rect);
    return pView;
  }
  // The drawing with geographic data whose design point is (100, 200, 5).
  void placeOnMap()
  {
    addSpaceBlocks().release();
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    ASSERT_EQ(p->setBlockTableRecordId(m_pDb->getModelSpaceId()), eOk);
    p->setDesignPoint(KaGePoint3d(100, 200, 5));
    KaDbObjectId id;
    ASSERT_EQ(p->postToDb(id), eOk);
  }
};

TEST_F(GeoDrawables, MarkerMeshesAreThePin)
{
  using Mesh = KaDbGeoDataMarkerMeshGen;
  const KaGePoint3d* pCylinder = Mesh::meshCylinder();
  // Row 5 is at 90 degrees: the head's rim on the Y axis, from height 47 to 63.
  EXPECT_TRUE(pCylinder[5 * 4 + 1].isEqualTo(KaGePoint3d(0, 22, 47)));
  EXPECT_TRUE(pCylinder[5 * 4 + 2].isEqualTo(KaGePoint3d(0, 22, 63)));
  EXPECT_EQ(pCylinder[20 * 4 + 3], KaGePoint3d(0, 0, 63));
  EXPECT_TRUE(Mesh::meshTube()[0].isEqualTo(KaGePoint3d(5, 0, 41)));
  EXPECT_TRUE(Mesh::meshTube()[1].isEqualTo(KaGePoint3d(5, 0, 47)));
  EXPECT_EQ(Mesh::meshCone()[2], KaGePoint3d(0, 0, 0));
  EXPECT_TRUE(Mesh::meshCone()[20 * 3 + 1].isEqualTo(KaGePoint3d(12.5, 0, 41)));
  // The arrow turns in steps of 30 degrees.
  EXPECT_TRUE(Mesh::meshArrow()[3 * 2].isEqualTo(KaGePoint3d(0, 9.45, 18.9)));
  EXPECT_EQ(Mesh::meshArrow()[12 * 2 + 1], KaGePoint3d(0, 0, 0));
}

TEST_F(GeoDrawables, MarkerRemembersItsOneView)
{
  KaSmartPtr<KaDbGeoDataMarker> pMarker = KaDbGeoDataMarker::cast(KaDbGeoDataMarker::desc()->create().get());
  ASSERT_FALSE(pMarker.isNull());
  KaSmartPtr<KaGsRecordingView> pFirst = view(), pSecond = view();
  EXPECT_EQ(pMarker->getView(), nullptr);
  pMarker->setView(pFirst.get(), nullptr);
  ASSERT_EQ(pFirst->drawables().size(), 1u);
  // The same view again neither erases nor adds.
  pMarker->setView(pFirst.get(), nullptr);
  EXPECT_EQ(pFirst->drawables().size(), 1u);
  // Another view: out of the first, into the second.
  pMarker->setView(pSecond.get(), nullptr);
  EXPECT_TRUE(pFirst->drawables().empty());
  ASSERT_EQ(pSecond->drawables().size(), 1u);
  EXPECT_EQ(pSecond->drawables()[0].pDrawable, pMarker.get());
  EXPECT_EQ(pMarker->getView(), pSecond.get());
  pMarker->clearView();
  EXPECT_TRUE(pSecond->drawables().empty());
  EXPECT_EQ(pMarker->getView(), nullptr);
  // Destroyed, it leaves the view it is in.
  pMarker->setView(pFirst.get(), nullptr);
  pMarker = KaSmartPtr<KaDbGeoDataMarker>();
  EXPECT_TRUE(pFirst->drawables().empty());
}

TEST_F(GeoDrawables, MarkerDrawsThePinAtTheDesignPointSizedToTheView)
{
  KaSmartPtr<KaDbGeoDataMarker> pMarker = KaDbGeoDataMarker::cast(KaDbGeoDataMarker::desc()->create().get());
  KaSmartPtr<KaGsRecordingView> pView = view();
  pMarker->setView(pView.get(), nullptr);
  KaGiRecordingDraw vd;
  vd.pContext = m_pDb.get();
  EXPECT_EQ(pMarker->setAttributes(nullptr), 0u);
  EXPECT_FALSE(pMarker->worldDraw(&vd));
  // A drawing without geographic data: nothing.
  pMarker->viewportDraw(&vd);
  EXPECT_TRUE(vd.primitives.empty());

  placeOnMap();
  const double scale = 600.0 / 31.5 / 25.0; // the view is 800 × 600 device units
  const KaGePoint3d design(100, 200, 5);
  // Shaded views: the pin, its head red, tube and cone grey, all under the marker's draw flag.
  vd.regen = 3;
  vd.flags = 0x1;
  pMarker->viewportDraw(&vd);
  EXPECT_EQ(vd.flags, 0x1u); // the flags as they were
  // Three meshes, each one call with its rows and columns.
  ASSERT_EQ(vd.primitives.size(), 3u);
  const int shape[3][2] = {{21, 4}, {21, 2}, {21, 3}};
  double top = -1e300, bottom = 1e300;
  for (size_t i = 0; i < vd.primitives.size(); ++i)
  {
    const auto& p = vd.primitives[i];
    EXPECT_EQ(p.kind, "mesh");
    EXPECT_EQ(p.rows, shape[i][0]);
    EXPECT_EQ(p.columns, shape[i][1]);
    EXPECT_EQ(p.points.size(), size_t(shape[i][0] * shape[i][1]));
    EXPECT_EQ(p.drawFlags, 0x1u | KaDbGeoDataMarker::kMarkerDrawFlag);
    ASSERT_TRUE(p.color.has_value());
    EXPECT_EQ(p.color->red(), i == 0 ? 255 : 200) << i;
    for (const KaGePoint3d& q : p.points)
    {
      top = std::max(top, q.z);
      bottom = std::min(bottom, q.z);
    }
  }
  // The head spans 47 to 63 before scaling; the tip stands on the design point.
  const auto& head = vd.primitives[0].points; // row 0 of the head at 0 degrees
  EXPECT_NEAR(head[1].z, design.z + 47 * scale, 1e-9);
  EXPECT_NEAR(head[2].z, design.z + 63 * scale, 1e-9);
  EXPECT_NEAR(head[1].x, design.x + 22 * scale, 1e-9);
  EXPECT_NEAR(top, design.z + 63 * scale, 1e-9);
  EXPECT_NEAR(bottom, design.z, 1e-9);

  // Plain views: a line up from the design point and the arrow, red.
  vd.primitives.clear();
  vd.regen = KaGiWorldDraw::kStandardDisplay;
  vd.flags = KaDbGeoDataMarker::kMarkerDrawFlag; // already set: left as it is
  pMarker->viewportDraw(&vd);
  EXPECT_EQ(vd.flags, KaDbGeoDataMarker::kMarkerDrawFlag);
  ASSERT_EQ(vd.primitives.size(), 2u);
  EXPECT_EQ(vd.primitives[0].kind, "polyline");
  EXPECT_EQ(vd.primitives[1].kind, "mesh");
  EXPECT_EQ(vd.primitives[1].rows, 13);
  EXPECT_EQ(vd.primitives[1].columns, 2);
  ASSERT_EQ(vd.primitives[0].points.size(), 2u);
  EXPECT_TRUE(vd.primitives[0].points[0].isEqualTo(design));
  EXPECT_NEAR(vd.primitives[0].points[1].z, design.z + 94.5 * scale, 1e-9);
  for (const auto& p : vd.primitives)
    EXPECT_EQ(p.color->red(), 255);

  // Not shown in a view, its size is unknown: nothing.
  vd.primitives.clear();
  pMarker->clearView();
  pMarker->viewportDraw(&vd);
  EXPECT_TRUE(vd.primitives.empty());
}

TEST_F(GeoDrawables, MapDrawablesHandTheViewToTheMapExtension)
{
  KaSmartPtr<KaDbGeoDataChunks> pChunks = KaDbGeoDataChunks::cast(KaDbGeoDataChunks::desc()->create().get());
  KaSmartPtr<KaDbGeoDataProvidersString> pProviders =
      KaDbGeoDataProvidersString::cast(KaDbGeoDataProvidersString::desc()->create().get());
  ASSERT_FALSE(pChunks.isNull());
  ASSERT_FALSE(pProviders.isNull());
  KaGiRecordingDraw vd;
  EXPECT_EQ(pChunks->setAttributes(nullptr), 0u);
  EXPECT_FALSE(pChunks->worldDraw(&vd));
  EXPECT_FALSE(pProviders->worldDraw(&vd));
  // Without the extension nothing is drawn.
  pChunks->viewportDraw(&vd);
  pProviders->viewportDraw(&vd);
  EXPECT_TRUE(vd.primitives.empty());
  KaStaticRxObject<RecordingMap> map;
  KaDbGeoData::desc()->addX(KaDbGeoDataChunksPE::desc(), &map);
  pChunks->viewportDraw(&vd);
  pProviders->viewportDraw(&vd);
  map.enabled = false;
  pChunks->viewportDraw(&vd);
  KaDbGeoData::desc()->delX(KaDbGeoDataChunksPE::desc());
  EXPECT_EQ(map.calls, (std::vector<std::string>{"chunks", "providers"}));
}
} // namespace
