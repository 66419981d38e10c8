/*
 * Looks up an entity's draw-order handle; it stays default-constructed if the table leaves the out
 * parameter untouched.
 */
#include "KaDbBaseSortEntsPEImpl.h"
#include "KaDbSortentsTable.h"
#include "KaExtensionTarget.h"

KaDbHandle KaDbBaseSortEntsPEImpl::getSortHandle(const KaRxObject* pSortents, KaDbStub* pEntityId) const
{
  KaDbHandle handle;
  kaExtensionTarget<KaDbSortentsTable>(pSortents, L"KaDbSortentsTable")->getSortHandle(KaDbObjectId(pEntityId), handle);
  return handle;
}
