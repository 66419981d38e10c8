#ifndef KA_DB_RENDER_ENVIRONMENT_IMPL_H
#define KA_DB_RENDER_ENVIRONMENT_IMPL_H

#include "KaDbLaidOutObjectImpl.h"

class KaDbRenderEnvironment;

// The record of a RENDERENVIRONMENT, filed as KaDbClassDescription<KaDbRenderEnvironment> says (KaDbRenderEnvironment.cpp).
class KaDbRenderEnvironmentImpl : public KaDbLaidOutObjectImpl
{
public:
  KaDbRenderEnvironmentImpl();
  static KaDbRenderEnvironmentImpl* getImpl(const KaDbRenderEnvironment* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
