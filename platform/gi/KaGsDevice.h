#ifndef KA_GS_DEVICE_H
#define KA_GS_DEVICE_H

#include "KaGsClientViewInfo.h"
#include "KaGsDCRect.h"
#include "KaGsModel.h"
#include "KaRxClassList.h"
#include "KaSmartPtr.h"

#include <cstdint>

class KaGiContext;
class KaGsFiler;
class KaGsView;

// A graphics-system device: the views it draws, in order, its logical palette and background, and
// the drawing context its drawables are asked through. The devices themselves live outside the core.
class KA_EXPORT KaGsDevice : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGsDevice);

public:
  virtual KaGiContext* userGiContext() const = 0;
  virtual void setUserGiContext(KaGiContext* pContext) = 0;
  virtual KaSmartPtr<KaGsView> createView(const KaGsClientViewInfo* pInfo = nullptr,
                                          bool enableLayerVisibilityPerView = false) = 0;
  virtual void addView(KaGsView* pView) = 0;
  virtual void insertView(int index, KaGsView* pView) = 0;
  virtual bool eraseView(KaGsView* pView) = 0;
  virtual bool eraseView(int index) = 0;
  virtual void eraseAllViews() = 0;
  virtual int numViews() const = 0;
  virtual KaGsView* viewAt(int index) const = 0;
  virtual void setBackgroundColor(std::uint32_t color) = 0;
  virtual std::uint32_t getBackgroundColor() const = 0;
  virtual void setLogicalPalette(const std::uint32_t* pColors, int count) = 0;
  virtual const std::uint32_t* getLogicalPalette(int& count) const = 0;
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
  virtual void update() = 0;
  // The device's own rectangle in device units; its views' parts of the device follow it.
  virtual void onSize(const KaGsDCRect& rect) = 0;
  virtual void getSize(KaGsDCRect& rect) const = 0;
  // A model to cache drawables in, for the devices that accept it; null for a device that keeps none.
  virtual KaGsModelPtr createModel() { return nullptr; }
  virtual bool isModelCompatible(const KaGsModel* /*pModel*/) const { return false; }
  // The device's own state through a filer; with no filer, whether the device can save its state at all.
  virtual bool saveDeviceState(KaGsFiler* /*pFiler*/) const { return false; }
  virtual bool loadDeviceState(KaGsFiler* /*pFiler*/) { return false; }
};

using KaGsDevicePtr = KaSmartPtr<KaGsDevice>;

#endif
