#ifndef KA_GS_LAYOUT_HELPER_H
#define KA_GS_LAYOUT_HELPER_H

#include "KaDbObjectId.h"
#include "KaGsDevice.h"
#include "KaRxMembers.h"

class KaGsModel;
class KaGsView;

// A device standing for one layout of one drawing: it wraps the caller's device, forwards the device
// interface to it and keeps the views of the layout's viewports.
class KA_EXPORT KaGsLayoutHelper : public KaGsDevice
{
public:
  KA_DECLARE_MEMBERS(KaGsLayoutHelper);

  virtual KaDbObjectId layoutId() const = 0;
  virtual KaGsView* activeView() const = 0;
  // False when the view is not one of the device's.
  virtual bool makeViewActive(KaGsView* pView) = 0;
  // The shared cache of the drawing's graphics; null while none is used.
  virtual KaGsModel* gsModel() = 0;
  virtual KaGsDevice* underlyingDevice() const = 0;
  // The view of the viewport becomes active; false when no view shows it.
  virtual bool setActiveViewport(const KaDbObjectId& viewportId) = 0;
};

using KaGsLayoutHelperPtr = KaSmartPtr<KaGsLayoutHelper>;

#endif
