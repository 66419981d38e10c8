#ifndef KA_DB_WIPEOUT_IMPL_H
#define KA_DB_WIPEOUT_IMPL_H

#include "KaDbRasterImageImpl.h"

class KaDbWipeout;

// The record of a wipeout: an image's, filed under the wipeout's marker (KaDbClassDescription<KaDbWipeout>).
class KaDbWipeoutImpl : public KaDbRasterImageImpl
{
public:
  static KaDbWipeoutImpl* getImpl(const KaDbWipeout* pWipeout);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  const wchar_t* dxfTypeName() const override { return L"WIPEOUT"; }
};

#endif
