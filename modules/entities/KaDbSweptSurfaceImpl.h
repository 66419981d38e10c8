#ifndef KA_DB_SWEPT_SURFACE_IMPL_H
#define KA_DB_SWEPT_SURFACE_IMPL_H

#include "KaDbSurfaceImpl.h"

class KaDbSweptSurface;

// The record of a SWEPTSURFACE: a surface's, filed as KaDbSurfaceKindDescription says.
class KaDbSweptSurfaceImpl : public KaDbSurfaceImpl
{
public:
  static KaDbSweptSurfaceImpl* getImpl(const KaDbSweptSurface* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
