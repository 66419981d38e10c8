#ifndef KA_DB_REVOLVED_SURFACE_H
#define KA_DB_REVOLVED_SURFACE_H

#include "KaDbEntityFilingDecl.h"
#include "KaDbSurface.h"

class KaDbRevolvedSurfaceImpl;

// A surface made by revolving a profile about an axis: its kind groups (the profile, axis, angles) kept as read.
class KaDbRevolvedSurface : public KaDbSurface
{
public:
  KA_DECLARE_MEMBERS(KaDbRevolvedSurface);
  using ImplType = KaDbRevolvedSurfaceImpl;

  KaDbRevolvedSurface();

  KA_ENTITY_DECLARE_FILING;
};

using KaDbRevolvedSurfacePtr = KaSmartPtr<KaDbRevolvedSurface>;

#endif
