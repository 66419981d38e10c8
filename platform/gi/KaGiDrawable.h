#ifndef KA_GI_DRAWABLE_H
#define KA_GI_DRAWABLE_H

#include "KaRxClassList.h"

class KaGiDrawableTraits;
class KaGiWorldDraw;
class KaGiViewportDraw;

// Base of everything that can be drawn, persistent objects included.
class KA_EXPORT KaGiDrawable : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaGiDrawable);

public:
  // Bits setAttributes answers.
  enum SetAttributesFlags : unsigned
  {
    kDrawableNone = 0,
    kDrawableIsAnEntity = 0x01,
    kDrawableIsInvisible = 0x10
  };

  virtual unsigned setAttributes(KaGiDrawableTraits* /*pTraits*/) const { return kDrawableNone; }
  // True: drawn for every view; false: viewportDraw follows for each view.
  virtual bool worldDraw(KaGiWorldDraw* /*pWd*/) const { return true; }
  virtual void viewportDraw(KaGiViewportDraw* /*pVd*/) const {}
};

#endif
