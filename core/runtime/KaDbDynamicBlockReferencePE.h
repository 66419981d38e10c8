#ifndef KA_DB_DYNAMIC_BLOCK_REFERENCE_P_E_H
#define KA_DB_DYNAMIC_BLOCK_REFERENCE_P_E_H

#include "KaRxMembers.h"

// What a module that knows dynamic blocks tells the block-reference code about a block.
class KA_EXPORT KaDbDynamicBlockReferencePE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbDynamicBlockReferencePE);

  // Whether the block (a block table record) is a dynamic block.
  virtual bool isDynamicBlock(const KaRxObject* pBlock) const = 0;
};

#endif
