#ifndef KA_DB_GS_VIEW_SYNC_H
#define KA_DB_GS_VIEW_SYNC_H

#include "KaGeExtents3d.h"

class KaDbViewport;
class KaGsView;
class KaRxObject;

// Carries the view of a viewport entity, viewport record or view record into a graphics view, and fits
// a graphics view round extents: what the graphics system's view extension does for these objects.
class KA_EXPORT KaDbGsViewSync
{
public:
  // Camera and field of the object's view; the object must carry the viewport view data (63 otherwise).
  static void setView(KaGsView* pView, const KaRxObject* pViewportObject);
  // Only the lens and the front and back clipping planes of the object's view; nothing for an object
  // without view data.
  static void setLensAndClips(KaGsView* pView, const KaRxObject* pViewportObject);
  // An overall viewport whose stored view cannot show a sheet gets a plan view at its view centre.
  static void fixOverallParams(KaGsView* pView, const KaDbViewport* pViewport);
  // Centres the view on the extents and fits the field round them grown by the factor, keeping the
  // field's proportions, direction and up vector; false, nothing changed, for invalid extents.
  static bool zoomExtents(KaGsView* pView, const KaGeExtents3d& extents, double factor);
  // World to eye of the view: origin the target, Z towards the eye, Y up.
  static KaGeMatrix3d worldToEye(const KaGsView* pView);
};

#endif
