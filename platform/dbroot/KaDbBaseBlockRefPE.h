/*
 * Lets code that holds a block reference only as a run-time object get the stub of its block.
 */
#ifndef KA_DB_BASE_BLOCK_REF_P_E_H
#define KA_DB_BASE_BLOCK_REF_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

class KaDbStub;

// Viewing protocol extension of block references.
class KA_EXPORT KaDbBaseBlockRefPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseBlockRefPE);

public:
  virtual KaDbStub* blockId(const KaRxObject* pBlockRef) const = 0;
};

#endif
