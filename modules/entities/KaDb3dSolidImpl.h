#ifndef KA_DB_3DSOLID_IMPL_H
#define KA_DB_3DSOLID_IMPL_H

#include "KaDbModelerGeometryImpl.h"

class KaDb3dSolid;

// The record of a 3DSOLID: the modeler data and the history of its making, filed as
// KaDbClassDescription<KaDb3dSolid> says (KaDb3dSolid.cpp).
class KaDb3dSolidImpl : public KaDbModelerGeometryImpl
{
public:
  static KaDb3dSolidImpl* getImpl(const KaDb3dSolid* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbObjectId m_history;
};

#endif
