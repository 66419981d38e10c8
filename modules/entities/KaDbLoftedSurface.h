#ifndef KA_DB_LOFTED_SURFACE_H
#define KA_DB_LOFTED_SURFACE_H

#include "KaDbEntityFilingDecl.h"
#include "KaDbSurface.h"

class KaDbLoftedSurfaceImpl;

// A surface lofted through cross sections: its kind groups (sections, guides, path, loft options) kept as read.
class KaDbLoftedSurface : public KaDbSurface
{
public:
  KA_DECLARE_MEMBERS(KaDbLoftedSurface);
  using ImplType = KaDbLoftedSurfaceImpl;

  KaDbLoftedSurface();

  KA_ENTITY_DECLARE_FILING;
};

using KaDbLoftedSurfacePtr = KaSmartPtr<KaDbLoftedSurface>;

#endif
