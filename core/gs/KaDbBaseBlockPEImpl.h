/*
 * Declares the block queries that take a generic object and are answered from its block table
 * record.
 */
#ifndef KA_DB_BASE_BLOCK_P_E_IMPL_H
#define KA_DB_BASE_BLOCK_P_E_IMPL_H

#include "KaDbBaseBlockPE.h"

// Viewing extension of blocks.
class KA_EXPORT KaDbBaseBlockPEImpl : public KaDbBaseBlockPE
{
public:
  bool isFromExternalReference(const KaRxObject* pBlock) const override;
  KaDbStub* getLayoutId(const KaRxObject* pBlock) const override;
};

#endif
