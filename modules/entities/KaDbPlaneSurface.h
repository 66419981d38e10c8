#ifndef KA_DB_PLANE_SURFACE_H
#define KA_DB_PLANE_SURFACE_H

#include "KaDbEntityFilingDecl.h"
#include "KaDbSurface.h"

class KaDbPlaneSurfaceImpl;

// A planar surface of the modeler (no groups of its own in files; any are kept).
class KaDbPlaneSurface : public KaDbSurface
{
public:
  KA_DECLARE_MEMBERS(KaDbPlaneSurface);
  using ImplType = KaDbPlaneSurfaceImpl;

  KaDbPlaneSurface();

  KA_ENTITY_DECLARE_FILING;
};

using KaDbPlaneSurfacePtr = KaSmartPtr<KaDbPlaneSurface>;

#endif
