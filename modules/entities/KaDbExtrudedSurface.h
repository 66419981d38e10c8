#ifndef KA_DB_EXTRUDED_SURFACE_H
#define KA_DB_EXTRUDED_SURFACE_H

#include "KaDbEntityFilingDecl.h"
#include "KaDbSurface.h"

class KaDbExtrudedSurfaceImpl;

// A surface made by extruding a profile: its kind groups (sweep vector, matrices, draft and twist) kept as read.
class KaDbExtrudedSurface : public KaDbSurface
{
public:
  KA_DECLARE_MEMBERS(KaDbExtrudedSurface);
  using ImplType = KaDbExtrudedSurfaceImpl;

  KaDbExtrudedSurface();

  KA_ENTITY_DECLARE_FILING;
};

using KaDbExtrudedSurfacePtr = KaSmartPtr<KaDbExtrudedSurface>;

#endif
