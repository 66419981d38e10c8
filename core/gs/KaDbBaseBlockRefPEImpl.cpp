/*
 * Finds the block behind a reference by resolving the object and returning its block table record.
 */
#include "KaDbBaseBlockRefPEImpl.h"
#include "KaDbBlockReference.h"
#include "KaExtensionTarget.h"

KaDbStub* KaDbBaseBlockRefPEImpl::blockId(const KaRxObject* pBlockRef) const
{
  return kaExtensionTarget<KaDbBlockReference>(pBlockRef, L"KaDbBlockReference")->blockTableRecord();
}
