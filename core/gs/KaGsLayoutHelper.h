#ifndef KA_GS_LAYOUT_HELPER_H
#define KA_GS_LAYOUT_HELPER_H

#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGsDevice.h"
#include "KaRxMembers.h"

#include <cstdint>

class KaDbDatabase;
class KaGsFiler;
class KaGsModel;
class KaGsView;
class KaStreamBuf;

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
  // The last visible view under a point of the device (device units) becomes active; where none is, the
  // paper helper falls back to its sheet view, the model helper answers false and changes nothing.
  virtual bool setActiveViewport(const KaGePoint2d& screenPoint) = 0;

  // Every viewport object shown by a view of the device names that view as its graphics view again.
  void restoreGsViewDbLinkState() const;

  // The helper's state and its device's through the graphics system's state filer, in a caller's stream:
  // false when the graphics system makes no filer, or the state read is not this drawing's or is broken
  // (what was read before stays). Whether the device can keep its state at all.
  bool supportLayoutGsStateSaving() const;
  bool storeLayoutGsState(KaStreamBuf* pStream, unsigned flags = 0) const;
  bool restoreLayoutGsState(KaStreamBuf* pStream, unsigned flags = 0);
  // The layout a kept state is of; the stream is left where it was.
  static bool extractLayoutIdForGsState(KaStreamBuf* pStream, KaDbDatabase* pDb, KaDbObjectId& layoutId,
                                        unsigned flags = 0);
  // The section of the state that the helpers write before their device's.
  static constexpr unsigned kHelperStateSection = 1;

protected:
  virtual KaDbDatabase* boundDatabase() const = 0;
  // The graphics system's filer for the drawing, by the name of its maker on the device class; null when
  // the graphics system has none.
  static KaSmartPtr<KaGsFiler> createGsFiler(KaStreamBuf* pStream, int mode, KaDbDatabase* pDb);
  // Writes the start of the helper's section: the drawing check, the layout, the active view and the kind.
  void beginHelperSection(KaGsFiler* pFiler, std::uint32_t activeView, bool paper) const;
  enum HelperSection
  {
    kSectionBroken = -1, // not this drawing's, or cut short
    kSectionAbsent = 0,  // the section read is another: it is left to the device
    kSectionRead = 1
  };
  // Reads up to the kind's own values: the section is begun here unless it is current; the layout read
  // becomes the helper's.
  static HelperSection readHelperSection(KaGsFiler* pFiler, KaDbDatabase* pDb, KaDbObjectId* pLayoutId,
                                         std::uint32_t& activeView);

  // The position of the last visible view of the device under the point, leaving out the positions skip1
  // and skip2; skip1 when none is and it is not negative; else -1.
  static int viewUnderPoint(const KaGsDevice* pDevice, const KaGePoint2d& screenPoint, int skip1, int skip2);
};

using KaGsLayoutHelperPtr = KaSmartPtr<KaGsLayoutHelper>;

#endif
