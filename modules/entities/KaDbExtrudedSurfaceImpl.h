#ifndef KA_DB_EXTRUDED_SURFACE_IMPL_H
#define KA_DB_EXTRUDED_SURFACE_IMPL_H

#include "KaDbSurfaceImpl.h"

class KaDbExtrudedSurface;

// The record of a EXTRUDEDSURFACE: a surface's, filed as KaDbSurfaceKindDescription says.
class KaDbExtrudedSurfaceImpl : public KaDbSurfaceImpl
{
public:
  static KaDbExtrudedSurfaceImpl* getImpl(const KaDbExtrudedSurface* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
