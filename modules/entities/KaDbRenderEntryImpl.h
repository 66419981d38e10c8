#ifndef KA_DB_RENDER_ENTRY_IMPL_H
#define KA_DB_RENDER_ENTRY_IMPL_H

#include "KaDbLaidOutObjectImpl.h"

class KaDbRenderEntry;

// The record of a RENDERENTRY, filed as KaDbClassDescription<KaDbRenderEntry> says (KaDbRenderEntry.cpp).
class KaDbRenderEntryImpl : public KaDbLaidOutObjectImpl
{
public:
  KaDbRenderEntryImpl();
  static KaDbRenderEntryImpl* getImpl(const KaDbRenderEntry* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
