#ifndef KA_GI_VIEWPORT_DRAW_H
#define KA_GI_VIEWPORT_DRAW_H

#include "KaGiWorldDraw.h"

// What a drawable draws into for one view, after its world drawing answered false.
class KaGiViewportDraw : public KaGiWorldDraw
{
public:
  virtual KaInt32 sequenceNumber() const { return 0; }
  // The handle of the annotation scale of the viewport being drawn; 0 when it has none.
  virtual KaUInt64 annotationScaleHandle() const { return 0; }
};

#endif
