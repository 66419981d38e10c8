#ifndef KA_ABSTRACT_VIEW_P_E_H
#define KA_ABSTRACT_VIEW_P_E_H

#include "KaError.h"
class KaDbStub;
class KaGeExtents3d;
#include "KaRxClassList.h"

// Viewing protocol extension of views, viewports and view records.
class KA_EXPORT KaAbstractViewPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaAbstractViewPE);

public:
  // Fits the view round the extents given, or round what it shows, grown by the factor; false when
  // there is nothing to fit. Views of a graphics system answer 3 until one is built.
  virtual bool zoomExtents(KaRxObject* pView, const KaGeExtents3d* pExtents = nullptr, double factor = 1.02) const
  {
    (void)pView;
    (void)pExtents;
    (void)factor;
    throw KaError(eNotImplementedYet, KaString(L"zooming a graphics view waits for the graphics system"));
  }
  // Whether the view draws for a plot; a view that cannot say is not plotting.
  virtual bool isPlotting(const KaRxObject* pView) const
  {
    (void)pView;
    return false;
  }
  // How the view renders (render modes 0 to 6) and the visual style it shows (the style's stub).
  virtual void setRenderMode(KaRxObject* pView, int mode) const
  {
    (void)pView;
    (void)mode;
    throw KaError(eNotImplementedYet, KaString(L"the render mode of a graphics view waits for the graphics system"));
  }
  virtual void setVisualStyle(KaRxObject* pView, KaDbStub* pStyle) const
  {
    (void)pView;
    (void)pStyle;
    throw KaError(eNotImplementedYet, KaString(L"the visual style of a graphics view waits for the graphics system"));
  }
};

#endif
