#ifndef KA_ABSTRACT_VIEW_P_E_H
#define KA_ABSTRACT_VIEW_P_E_H

#include "KaError.h"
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
};

#endif
