#include "KaObjectContainer.h"
#include "KaDbDatabase.h"
#include "KaDbDwgClassMap.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbEntity.h"
#include "KaDbObjectConversion.h"
#include "KaDbObjectImpl.h"
#include "KaDbProxyEntityData.h"
#include "KaDbQuietOpen.h"
#include "KaDbStub.h"

void KaObjectContainer::composeSubents(KaDbObject* pOwner, KaDb::SaveType saveType, KaDb::DwgVersion version,
                                       KaDbAuditInfo* pAudit)
{
  if (!isDBROContent() || (slotCount() == 0 && isFullyLoaded()))
    return;
  // Taken first: a conversion may change the list.
  KaDbObjectIdArray ids;
  for (KaDbObjectIteratorPtr pIt = newIterator(pOwner); !pIt->done(); pIt->step())
    ids.append(pIt->objectId());
  for (const KaDbObjectId& id : ids)
  {
    KaDbStub* pStub = id;
    // One with nothing to convert is left closed, as the load leaves it.
    if (!pStub || pStub->isSet(kStubComposedForLoad) || kadbComposedAsIs(pStub))
      continue;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForWrite);
    if (pObject.isNull())
      continue;
    // One entity of an unusual form costs its own completion, not its owner's.
    try
    {
      kadbComposeWithOwned(pObject.get(), saveType, version, pAudit);
      if (!pObject->extensionDictionary().isNull() && KaDbDwgClassMap::dwgType(pObject->isA()) == 0)
        if (KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get()); !pEntity.isNull())
          KaDbProxyEntityData_applyTo(pEntity.get());
    }
    catch (const KaError& e)
    {
      if (e.code() == eUserBreak)
        throw;
      KaDbDatabase* pDb = pObject->database();
      if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
        pHost->warning(kaDbGetWarningName(id) + L": " + e.description() + L" while completing it after the read, kept as read");
    }
  }
}
