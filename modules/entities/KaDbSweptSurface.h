#ifndef KA_DB_SWEPT_SURFACE_H
#define KA_DB_SWEPT_SURFACE_H

#include "KaDbEntityFilingDecl.h"
#include "KaDbSurface.h"

class KaDbSweptSurfaceImpl;

// A surface made by sweeping a profile along a path: its kind groups (both curves, matrices, alignment) kept as read.
class KaDbSweptSurface : public KaDbSurface
{
public:
  KA_DECLARE_MEMBERS(KaDbSweptSurface);
  using ImplType = KaDbSweptSurfaceImpl;

  KaDbSweptSurface();

  KA_ENTITY_DECLARE_FILING;
};

using KaDbSweptSurfacePtr = KaSmartPtr<KaDbSweptSurface>;

#endif
