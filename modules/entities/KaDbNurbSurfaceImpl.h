#ifndef KA_DB_NURB_SURFACE_IMPL_H
#define KA_DB_NURB_SURFACE_IMPL_H

#include "KaDbSurfaceImpl.h"

class KaDbNurbSurface;

// The record of a NURBSURFACE: a surface's, filed as KaDbSurfaceKindDescription says.
class KaDbNurbSurfaceImpl : public KaDbSurfaceImpl
{
public:
  static KaDbNurbSurfaceImpl* getImpl(const KaDbNurbSurface* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
