#ifndef KA_DB_BASE_BLOCK_P_E_H
#define KA_DB_BASE_BLOCK_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

class KaDbStub;

// Viewing protocol extension of blocks.
class KA_EXPORT KaDbBaseBlockPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseBlockPE);

public:
  virtual bool isFromExternalReference(const KaRxObject* pBlock) const = 0;
  // The block's layout, null for a block of no layout.
  virtual KaDbStub* getLayoutId(const KaRxObject* pBlock) const = 0;
};

#endif
