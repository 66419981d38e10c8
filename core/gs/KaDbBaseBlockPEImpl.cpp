/*
 * Answers block queries by resolving the generic object to a block table record and forwarding the
 * call; nothing is cached between calls.
 */
#include "KaDbBaseBlockPEImpl.h"
#include "KaDbBlockTableRecord.h"
#include "KaExtensionTarget.h"

bool KaDbBaseBlockPEImpl::isFromExternalReference(const KaRxObject* pBlock) const
{
  return kaExtensionTarget<KaDbBlockTableRecord>(pBlock, L"KaDbBlockTableRecord")->isFromExternalReference();
}

KaDbStub* KaDbBaseBlockPEImpl::getLayoutId(const KaRxObject* pBlock) const
{
  return kaExtensionTarget<KaDbBlockTableRecord>(pBlock, L"KaDbBlockTableRecord")->getLayoutId();
}
