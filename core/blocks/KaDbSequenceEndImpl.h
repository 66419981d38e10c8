#ifndef KA_DB_SEQUENCE_END_IMPL_H
#define KA_DB_SEQUENCE_END_IMPL_H

#include "KaDbEntityImpl.h"

// No data beyond the entity's: group -2 of DXF names the owner.
class KA_EXPORT KaDbSequenceEndImpl : public KaDbEntityImpl
{
public:
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
