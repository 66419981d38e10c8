#ifndef KA_DB_LOFTED_SURFACE_IMPL_H
#define KA_DB_LOFTED_SURFACE_IMPL_H

#include "KaDbSurfaceImpl.h"

class KaDbLoftedSurface;

// The record of a LOFTEDSURFACE: a surface's, filed as KaDbSurfaceKindDescription says.
class KaDbLoftedSurfaceImpl : public KaDbSurfaceImpl
{
public:
  static KaDbLoftedSurfaceImpl* getImpl(const KaDbLoftedSurface* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
