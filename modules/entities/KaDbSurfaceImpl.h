#ifndef KA_DB_SURFACE_IMPL_H
#define KA_DB_SURFACE_IMPL_H

#include "KaDbModelerGeometryImpl.h"
#include "KaResBuf.h"

#include <vector>

class KaDbSurface;

// The record of a surface of any kind, filed as KaDbClassDescription<KaDbSurface> says (KaDbSurface.cpp).
class KaDbSurfaceImpl : public KaDbModelerGeometryImpl
{
public:
  static KaDbSurfaceImpl* getImpl(const KaDbSurface* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler*, int) { return false; }

  // The groups under the kind's marker, read on to the end of the object and written back as read.
  KaResult dxfInKind(KaDbDxfFiler* pFiler);
  void dxfOutKind(KaDbDxfFiler* pFiler) const;
  KaResult dwgInKind(KaDbDwgFiler* pFiler);
  void dwgOutKind(KaDbDwgFiler* pFiler) const;

  KaInt16 m_uIsolines = 0;
  KaInt16 m_vIsolines = 0;
  std::vector<KaResBufPtr> m_kindData; // one buffer each, not chained
};

#endif
