#ifndef KA_GS_VIEW_H
#define KA_GS_VIEW_H

#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeMatrix3d.h"
#include "KaGeVector3d.h"
#include "KaGsDCRectDouble.h"
#include "KaGsClientViewInfo.h"
#include "KaRxClassList.h"
#include "KaSmartPtr.h"

class KaDbStub;
class KaGiDrawable;
class KaGsModel;

// A view of a graphics-system device: a camera, the part of the device it covers (normalised, (0, 0)
// to (1, 1) for all of it), the drawables it shows and how lineweights are drawn.
class KA_EXPORT KaGsView : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGsView);

public:
  enum Projection
  {
    kParallel = 0,
    kPerspective = 1
  };

  virtual const KaGsClientViewInfo& clientViewInfo() const = 0;
  virtual void setView(const KaGePoint3d& position, const KaGePoint3d& target, const KaGeVector3d& upVector,
                       double fieldWidth, double fieldHeight, Projection projection = kParallel) = 0;
  virtual KaGePoint3d position() const = 0;
  virtual KaGePoint3d target() const = 0;
  virtual KaGeVector3d upVector() const = 0;
  virtual double fieldWidth() const = 0;
  virtual double fieldHeight() const = 0;
  virtual bool isPerspective() const = 0;
  virtual void setViewport(const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight) = 0;
  virtual void getViewport(KaGePoint2d& lowerLeft, KaGePoint2d& upperRight) const = 0;
  // A root drawable, cached in the model when one is given.
  virtual bool add(KaGiDrawable* pDrawable, KaGsModel* pModel) = 0;
  virtual bool erase(KaGiDrawable* pDrawable) = 0;
  virtual void eraseAll() = 0;
  // Pixel widths of the standard lineweights; replaces a scale set before.
  virtual void setLineweightEnum(int count, const std::uint8_t* pWidths) = 0;
  // Lineweight in drawing units to device pixels; 0 draws every line one pixel wide.
  virtual void setLineweightToDcScale(double scale) = 0;
  virtual void setViewportBorderVisibility(bool visible) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool isVisible() const = 0;
  virtual void invalidate() = 0;

  enum ClearColor
  {
    kTransparent = 0,
    kDeviceBackground = 1
  };
  // The view's part of the device in device units (the device's rectangle, not normalised).
  virtual void setViewport(const KaGsDCRectDouble& rect) = 0;
  virtual void getViewport(KaGsDCRectDouble& rect) const = 0;
  // World to device units through the camera and the view's part of the device.
  virtual KaGeMatrix3d worldToDeviceMatrix() const = 0;
  // Loops in device units that the view is clipped to instead of its rectangle; 0 loops clears them.
  virtual void setViewportClipRegion(int loops, const int* pCounts, const KaGePoint2d* pPoints) = 0;
  // Multiplies the linetype scale of what the view draws.
  virtual void setLinetypeScaleMultiplier(double multiplier) = 0;
  virtual void setClearColor(ClearColor color) = 0;
  // Layers whose entities the view does not draw.
  virtual void setFrozenLayers(int count, KaDbStub* const* pLayers) = 0;
  // Whether a point of the device (device units) lies on the view: inside its part of the device and,
  // when it is clipped by loops, inside them.
  virtual bool pointInViewport(const KaGePoint2d& screenPoint) const = 0;
  // How the view renders: 0 two-dimensional, above 0 the three-dimensional modes.
  virtual int renderMode() const = 0;
  virtual void setRenderMode(int mode) = 0;
  // The camera's lens in millimetres (a 35 mm film frame), which sets a perspective view's field.
  virtual double lensLength() const = 0;
  virtual void setLensLength(double length) = 0;
  // Clipping planes at distances from the target along the direction to the camera: the front plane
  // hides what lies nearer the camera than it, the back plane what lies farther away.
  virtual bool isFrontClipped() const = 0;
  virtual void setEnableFrontClip(bool enable) = 0;
  virtual double frontClip() const = 0;
  virtual void setFrontClip(double distance) = 0;
  virtual bool isBackClipped() const = 0;
  virtual void setEnableBackClip(bool enable) = 0;
  virtual double backClip() const = 0;
  virtual void setBackClip(double distance) = 0;
};

using KaGsViewPtr = KaSmartPtr<KaGsView>;

#endif
