#ifndef KA_DB_RENDER_GLOBAL_IMPL_H
#define KA_DB_RENDER_GLOBAL_IMPL_H

#include "KaDbLaidOutObjectImpl.h"

class KaDbRenderGlobal;

// The record of a RENDERGLOBAL, filed as KaDbClassDescription<KaDbRenderGlobal> says (KaDbRenderGlobal.cpp).
class KaDbRenderGlobalImpl : public KaDbLaidOutObjectImpl
{
public:
  KaDbRenderGlobalImpl();
  static KaDbRenderGlobalImpl* getImpl(const KaDbRenderGlobal* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
