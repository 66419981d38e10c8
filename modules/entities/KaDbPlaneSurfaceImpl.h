#ifndef KA_DB_PLANE_SURFACE_IMPL_H
#define KA_DB_PLANE_SURFACE_IMPL_H

#include "KaDbSurfaceImpl.h"

class KaDbPlaneSurface;

// The record of a PLANESURFACE: a surface's, filed as KaDbSurfaceKindDescription says.
class KaDbPlaneSurfaceImpl : public KaDbSurfaceImpl
{
public:
  static KaDbPlaneSurfaceImpl* getImpl(const KaDbPlaneSurface* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
