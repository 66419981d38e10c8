#include "KaGsRecordingDevice.h"
#include "KaGsRecordingModel.h"
#include "KaGsRecordingView.h"

#include <gtest/gtest.h>

// A point of the device lies on a view inside its part of the device and, when it is clipped by loops,
// inside them; a loop inside another is a hole.
TEST(GsRecordingView, PointsOnTheViewItsClipLoopsAndTheirHoles)
{
  KaSmartPtr<KaGsRecordingDevice> pDevice = KaGsRecordingDevice::createObject();
  pDevice->onSize(KaGsDCRect{0, 100, 0, 100});
  KaGsViewPtr pView = pDevice->createView(nullptr, false);
  pView->setViewport(KaGePoint2d(0.2, 0.2), KaGePoint2d(0.6, 0.8));
  const struct
  {
    KaGePoint2d point;
    bool on;
  } plain[] = {{{30, 50}, true}, {{20, 20}, true}, {{60, 80}, true}, {{19.9, 50}, false}, {{30, 81}, false}};
  for (const auto& c : plain)
    EXPECT_EQ(pView->pointInViewport(c.point), c.on) << c.point.x << "," << c.point.y;

  // A square 20..60 with a square hole 30..40.
  const int counts[] = {4, 4};
  const KaGePoint2d points[] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}, {30, 30}, {40, 30}, {40, 40}, {30, 40}};
  pView->setViewportClipRegion(2, counts, points);
  const struct
  {
    KaGePoint2d point;
    bool on;
  } clipped[] = {{{25, 25}, true}, {{35, 35}, false}, {{30, 35}, true}, {{50, 70}, false}, {{60, 40}, true}};
  for (const auto& c : clipped)
    EXPECT_EQ(pView->pointInViewport(c.point), c.on) << c.point.x << "," << c.point.y;

  // A negative count is refused whole; the view is unclipped again.
  const int bad[] = {4, -1};
  pView->setViewportClipRegion(2, bad, points);
  EXPECT_TRUE(static_cast<KaGsRecordingView*>(pView.get())->clipCounts().empty());
  EXPECT_TRUE(pView->pointInViewport(KaGePoint2d(50, 70)));
}

// The device makes models only when asked to, and takes a model only from a device of its own kind.
TEST(GsRecordingDevice, ModelsOfOneKindOfDevice)
{
  KaSmartPtr<KaGsRecordingDevice> pDevice = KaGsRecordingDevice::createObject();
  EXPECT_EQ(pDevice->createModel(), nullptr);
  pDevice->enableModels(true, 1);
  KaGsModelPtr pModel = pDevice->createModel();
  ASSERT_NE(pModel, nullptr);
  EXPECT_EQ(pDevice->modelsMade(), 1);
  EXPECT_TRUE(pDevice->isModelCompatible(pModel.get()));
  KaSmartPtr<KaGsRecordingDevice> pOther = KaGsRecordingDevice::createObject();
  pOther->enableModels(true, 2);
  EXPECT_FALSE(pOther->isModelCompatible(pModel.get()));
  EXPECT_FALSE(pOther->isModelCompatible(nullptr));

  auto* pRecording = static_cast<KaGsRecordingModel*>(pModel.get());
  pModel->onAdded(nullptr, 7);
  pModel->onErased(nullptr, 7);
  pModel->setEnableLightsInBlocks(true);
  ASSERT_EQ(pRecording->notices().size(), 2u);
  EXPECT_EQ(pRecording->notices()[0].kind, "added");
  EXPECT_EQ(pRecording->notices()[1].kind, "erased");
  EXPECT_EQ(pRecording->notices()[1].parentId, 7);
  EXPECT_TRUE(pModel->isLightsInBlocksEnabled());
}
