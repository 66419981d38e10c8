#include "KaCoreFixture.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataChunks.h"
#include "KaDbGeoDataChunksPE.h"
#include "KaDbGeoDataProvidersString.h"
#include "KaGiRecordingDraw.h"
#include "KaStaticRxObject.h"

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

class GeoDrawables : public KaCoreTest
{
};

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
