#ifndef KA_DB_REVOLVED_SURFACE_IMPL_H
#define KA_DB_REVOLVED_SURFACE_IMPL_H

#include "KaDbSurfaceImpl.h"

class KaDbRevolvedSurface;

// The record of a REVOLVEDSURFACE: a surface's, filed as KaDbSurfaceKindDescription says.
class KaDbRevolvedSurfaceImpl : public KaDbSurfaceImpl
{
public:
  static KaDbRevolvedSurfaceImpl* getImpl(const KaDbRevolvedSurface* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
