/*
 * Declares the lookup that leads from a block reference to the block it inserts.
 */
#ifndef KA_DB_BASE_BLOCK_REF_P_E_IMPL_H
#define KA_DB_BASE_BLOCK_REF_P_E_IMPL_H

#include "KaDbBaseBlockRefPE.h"

// Viewing extension of block references.
class KA_EXPORT KaDbBaseBlockRefPEImpl : public KaDbBaseBlockRefPE
{
public:
  KaDbStub* blockId(const KaRxObject* pBlockRef) const override;
};

#endif
