/*
 * Tests the implementation object alone; a missing implementation answers false, like anything
 * else that is not a plain entity.
 */
#include "KaDbEntityLoadConversion.h"
#include "KaDbEntityImpl.h"
#include "KaDbObject.h"

bool kadbEntityComposedAsIs(const KaDbObject* pEntity)
{
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pEntity);
  if (!pImpl || !pImpl->isEntity() || pImpl->xDataRecord() || pImpl->xDictionaryStub())
    return false;
  // The cast relies on the isEntity() test above.
  return static_cast<const KaDbEntityImpl*>(pImpl)->colorObjectId().isNull();
}
