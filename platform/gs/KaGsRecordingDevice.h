#ifndef KA_GS_RECORDING_DEVICE_H
#define KA_GS_RECORDING_DEVICE_H

#include "KaGsDevice.h"
#include "KaGsView.h"

#include <memory>
#include <vector>

// The stand-in for a graphics system's device: it draws nothing and keeps everything it is asked to
// do, so that what the drawing's helpers hand a device can be checked.
class KA_EXPORT KaGsRecordingDevice : public KaGsDevice
{
public:
  static KaSmartPtr<KaGsRecordingDevice> createObject();

  KaGiContext* userGiContext() const override;
  void setUserGiContext(KaGiContext* pContext) override;
  KaSmartPtr<KaGsView> createView(const KaGsClientViewInfo* pInfo, bool enableLayerVisibilityPerView) override;
  void addView(KaGsView* pView) override;
  void insertView(int index, KaGsView* pView) override;
  bool eraseView(KaGsView* pView) override;
  bool eraseView(int index) override;
  void eraseAllViews() override { m_views.clear(); }
  int numViews() const override { return int(m_views.size()); }
  KaGsView* viewAt(int index) const override;
  void setBackgroundColor(std::uint32_t color) override { m_background = color; }
  std::uint32_t getBackgroundColor() const override { return m_background; }
  void setLogicalPalette(const std::uint32_t* pColors, int count) override;
  const std::uint32_t* getLogicalPalette(int& count) const override;
  void invalidate() override { m_valid = false; }
  bool isValid() const override { return m_valid; }
  void update() override;
  void onSize(const KaGsDCRect& rect) override;
  void getSize(KaGsDCRect& rect) const override { rect = *m_pSize; }
  // Models only while enabled (off at first); a model fits every device of the same kind.
  KaGsModelPtr createModel() override;
  bool isModelCompatible(const KaGsModel* pModel) const override;
  void enableModels(bool on, int deviceKind = 0)
  {
    m_makesModels = on;
    m_deviceKind = deviceKind;
  }
  int modelsMade() const { return m_modelsMade; }
  // Its own section (number 2): the background colour and the number of views; the background comes back.
  bool saveDeviceState(KaGsFiler* pFiler) const override;
  bool loadDeviceState(KaGsFiler* pFiler) override;
  static constexpr std::uint32_t kStateSection = 2;

  int updates() const { return m_updates; }
  // The rectangles given to onSize, in order.
  const std::vector<KaGsDCRect>& sizes() const { return m_sizes; }

private:
  KaSmartPtr<KaGiContext> m_pContext;
  std::vector<KaSmartPtr<KaGsView>> m_views;
  std::uint32_t m_background = 0;
  std::vector<std::uint32_t> m_palette;
  bool m_valid = false;
  int m_updates = 0;
  // Shared with the views, which place themselves in it.
  std::shared_ptr<KaGsDCRect> m_pSize = std::make_shared<KaGsDCRect>(KaGsDCRect{0, 1000, 0, 1000});
  std::vector<KaGsDCRect> m_sizes;
  bool m_makesModels = false;
  int m_deviceKind = 0;
  int m_modelsMade = 0;
};

#endif
