#ifndef KA_GI_CONTEXTUAL_COLORS_H
#define KA_GI_CONTEXTUAL_COLORS_H

#include "KaRxClassList.h"

// The colours a view draws what belongs to the view itself in (grid, crosshairs, the sheet's furniture),
// by the kind of view; the graphics system keeps one per view.
class KA_EXPORT KaGiContextualColors : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiContextualColors);

public:
  enum Type
  {
    k2dModel = 0,
    kLayout = 1,
    k3dParallel = 2,
    k3dPerspective = 3
  };

  virtual int contextualColorsType() const = 0;
  virtual void setContextualColorsType(int type) = 0;
  // The colours filled anew for the current kind.
  virtual void update() = 0;
};

#endif
