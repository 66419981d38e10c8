/*
 * Holds a view's settings in plain members, with getters beyond the base interface for reading
 * back what was set. Most setters only store their value. The viewport is held as fractions of a
 * device rectangle that the view shares with its creator, so a change to that rectangle moves the
 * device viewport without a new setViewport call. Drawables, models and layers are held as raw
 * pointers, and the view does not manage their lifetime.
 */
#ifndef KA_GS_RECORDING_VIEW_H
#define KA_GS_RECORDING_VIEW_H

#include "KaGsDCRect.h"
#include "KaGsView.h"

#include <memory>
#include <vector>

// The view of the recording device: keeps what it is told, so that a test can read back what a
// layout helper set up.
class KA_EXPORT KaGsRecordingView : public KaGsView
{
public:
  // The rectangle must not be null, since the device viewport methods dereference it unchecked.
  // Without one, each view gets a default rectangle of its own.
  explicit KaGsRecordingView(const KaGsClientViewInfo& info,
                             std::shared_ptr<const KaGsDCRect> pDevice = std::make_shared<KaGsDCRect>())
      : m_info(info), m_pDevice(std::move(pDevice))
  {
  }

  const KaGsClientViewInfo& clientViewInfo() const override { return m_info; }
  void setView(const KaGePoint3d& position, const KaGePoint3d& target, const KaGeVector3d& upVector, double fieldWidth,
               double fieldHeight, Projection projection) override;
  KaGePoint3d position() const override { return m_position; }
  KaGePoint3d target() const override { return m_target; }
  KaGeVector3d upVector() const override { return m_up; }
  double fieldWidth() const override { return m_fieldWidth; }
  double fieldHeight() const override { return m_fieldHeight; }
  bool isPerspective() const override { return m_perspective; }
  void setViewport(const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight) override;
  void getViewport(KaGePoint2d& lowerLeft, KaGePoint2d& upperRight) const override;
  bool add(KaGiDrawable* pDrawable, KaGsModel* pModel) override;
  bool erase(KaGiDrawable* pDrawable) override;
  // Drops the entries only; the drawables themselves are not touched.
  void eraseAll() override { m_drawables.clear(); }
  void setLineweightEnum(int count, const std::uint8_t* pWidths) override;
  void setLineweightToDcScale(double scale) override;
  void setViewportBorderVisibility(bool visible) override { m_borderVisible = visible; }
  void show() override { m_visible = true; }
  void hide() override { m_visible = false; }
  bool isVisible() const override { return m_visible; }
  // Only counts the request; nothing is redrawn, and no other setter here adds to the count.
  void invalidate() override { ++m_invalidations; }
  void setViewport(const KaGsDCRectDouble& rect) override;
  void getViewport(KaGsDCRectDouble& rect) const override;
  KaGeMatrix3d worldToDeviceMatrix() const override;
  void setViewportClipRegion(int loops, const int* pCounts, const KaGePoint2d* pPoints) override;
  void setLinetypeScaleMultiplier(double multiplier) override { m_linetypeScale = multiplier; }
  void setClearColor(ClearColor color) override { m_clearColor = color; }
  void setFrozenLayers(int count, KaDbStub* const* pLayers) override;
  bool pointInViewport(const KaGePoint2d& screenPoint) const override;
  int renderMode() const override { return m_renderMode; }
  void setRenderMode(int mode) override { m_renderMode = mode; }
  double lensLength() const override { return m_lensLength; }
  void setLensLength(double length) override { m_lensLength = length; }
  bool isFrontClipped() const override { return m_frontClipped; }
  // The switch and the distance are independent: setting a clip distance does not turn clipping
  // on, and turning it off keeps the distance. The back clip works the same way.
  void setEnableFrontClip(bool enable) override { m_frontClipped = enable; }
  double frontClip() const override { return m_frontClip; }
  void setFrontClip(double distance) override { m_frontClip = distance; }
  bool isBackClipped() const override { return m_backClipped; }
  void setEnableBackClip(bool enable) override { m_backClipped = enable; }
  double backClip() const override { return m_backClip; }
  void setBackClip(double distance) override { m_backClip = distance; }

  // One add call: the drawable, never null, and the model given with it, which may be null.
  struct RootDrawable
  {
    KaGiDrawable* pDrawable;
    KaGsModel* pModel;
  };
  // In the order added; a drawable added twice appears twice.
  const std::vector<RootDrawable>& drawables() const { return m_drawables; }
  const std::vector<std::uint8_t>& lineweightEnum() const { return m_lineweights; }
  // 0 after setLineweightEnum, which drops any earlier scale.
  double lineweightToDcScale() const { return m_lineweightScale; }
  // How many times either lineweight setting was given.
  int lineweightChanges() const { return m_lineweightChanges; }
  bool borderVisible() const { return m_borderVisible; }
  int invalidations() const { return m_invalidations; }
  // Points per loop. Together with clipPoints it describes the region: with counts 4 and 3, points
  // 0 to 3 form the first loop and 4 to 6 the second.
  const std::vector<int>& clipCounts() const { return m_clipCounts; }
  const std::vector<KaGePoint2d>& clipPoints() const { return m_clipPoints; }
  double linetypeScaleMultiplier() const { return m_linetypeScale; }
  ClearColor clearColor() const { return m_clearColor; }
  const std::vector<KaDbStub*>& frozenLayers() const { return m_frozenLayers; }

private:
  KaGsClientViewInfo m_info;
  KaGePoint3d m_position{0, 0, 1};
  KaGePoint3d m_target;
  KaGeVector3d m_up{0, 1, 0};
  double m_fieldWidth = 1.0;
  double m_fieldHeight = 1.0;
  bool m_perspective = false;
  // Fractions of the device rectangle, so 0,0 to 1,1 covers all of it. They are not clamped, and a
  // viewport may reach past the device.
  KaGePoint2d m_lowerLeft{0, 0};
  KaGePoint2d m_upperRight{1, 1};
  std::vector<RootDrawable> m_drawables;
  std::vector<std::uint8_t> m_lineweights;
  double m_lineweightScale = 0.0;
  // Goes up on every call, even when the same setting is given again.
  int m_lineweightChanges = 0;
  bool m_borderVisible = true;
  bool m_visible = true;
  int m_invalidations = 0;
  // Read-only here, but its owner may change it, so results computed from it should not be cached.
  std::shared_ptr<const KaGsDCRect> m_pDevice;
  // Empty means no clip region; otherwise the counts are not negative and add up to the size of
  // m_clipPoints.
  std::vector<int> m_clipCounts;
  std::vector<KaGePoint2d> m_clipPoints;
  double m_linetypeScale = 1.0;
  ClearColor m_clearColor = kDeviceBackground;
  std::vector<KaDbStub*> m_frozenLayers;
  int m_renderMode = 0;
  double m_lensLength = 50.0;
  bool m_frontClipped = false;
  double m_frontClip = 0.0;
  bool m_backClipped = false;
  double m_backClip = 0.0;
};

#endif
