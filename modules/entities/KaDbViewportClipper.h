#ifndef KA_DB_VIEWPORT_CLIPPER_H
#define KA_DB_VIEWPORT_CLIPPER_H

#include "KaArray.h"
#include "KaDbEntity.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"

#include <memory>

class KaDbEntitiesModule;
class KaDbViewport;
class KaRxClass;

// Model space as a floating viewport shows it, turned into new paper-space entities: moved by the
// viewport's model-to-paper transform, flattened onto the sheet and cut at the viewport's clip loops
// (inside by the even-odd rule) and at the clip boundaries of clipped block references. Lines, arcs,
// circles, ellipses, rays and construction lines are cut exactly, polylines and other entities the module
// explodes are cut through their pieces, text is kept whole, fills go by their faces (outline, top and
// sides), cut where they are convex; what lies wholly inside is only moved. A perspective view is seen
// through its camera: a flat figure facing it (text, fills) scaled by its nearness, anything else as chords. A loaded external reference shows its drawing, its symbols the host's
// standing for them; one whose drawing is not there shows nothing, named. Anything else crossing the
// outline is refused: each named in the log, the answer 3 and the caller's list untouched.
class KaDbViewportClipper
{
public:
  KaDbViewportClipper(KaDbEntitiesModule* pModule, const KaDbViewport* pViewport);
  ~KaDbViewportClipper();

  // Model-space world to paper-space world: the view's screen axes scaled to the sheet, its depth
  // toward the eye as Z (the parallel projection; explode sees a perspective view through its camera).
  static KaGeMatrix3d msToPs(const KaDbViewport* pViewport);

  KaResult explode(const KaArray<int>& loopCounts, const KaArray<KaGePoint3d>& loopPoints,
                   const KaArray<const KaRxClass*>& unclipped, KaDbEntityPtrArray& pieces);

private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

#endif
