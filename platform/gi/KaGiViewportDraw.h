#ifndef KA_GI_VIEWPORT_DRAW_H
#define KA_GI_VIEWPORT_DRAW_H

#include "KaGiViewport.h"
#include "KaGiWorldDraw.h"

// What a drawable draws into for one view, after its world drawing answered false.
class KaGiViewportDraw : public KaGiWorldDraw
{
public:
  virtual KaInt32 sequenceNumber() const { return 0; }
  // The view being drawn; the plan view when the drawer knows none.
  virtual const KaGiViewport& viewport() const
  {
    static const KaGiViewport plan;
    return plan;
  }
  // The handle of the annotation scale of the viewport being drawn; 0 when it has none.
  virtual KaUInt64 annotationScaleHandle() const { return 0; }
};

#endif
