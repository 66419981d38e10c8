/*
 * Decides what becomes of an object that the version being saved cannot hold. It is erased with a
 * warning, left as it is for DWG, or replaced by a proxy for DXF. A false result means that the
 * object is gone and the caller must not go on with it.
 */
#include "KaDbProxySave.h"
#include "KaDbDatabase.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbHostAppServices.h"
#include "KaDbIOModule.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectNames.h"
#include "KaError.h"

// Without a database or host there is no warning, but the object is erased all the same.
void kadbLeaveOutForSave(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version, const wchar_t* why)
{
  KaDbDatabase* pDb = pObject->database();
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    pHost->warning(kaDbGetWarningName(pObject->objectId()) + L": left out, " +
                   (saveType == KaDb::kDwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version) + why);
  pObject->erase();
}

bool kadbSaveAsProxyOrLeaveOut(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbDatabase* pDb = pObject->database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  // A missing host counts as SAVEROUNDTRIP off.
  if (!pHost || !pHost->getSAVEROUNDTRIP())
  {
    kadbLeaveOutForSave(pObject, saveType, version, L" cannot hold it and SAVEROUNDTRIP is off");
    return false;
  }
  if (saveType == KaDb::kDwg)
    return true;
  // Taken before the handover, after which this id opens the proxy.
  const KaDbObjectId id = pObject->objectId();
  KaSmartPtr<KaDbObject> pProxy = KaDbIOModule::load()->objectToProxy(pObject, version, KaDb::kMRelease0);
  if (pProxy.isNull())
    throw KaError(eNullObjectPointer, KaString(L"proxy of ") + kaDbGetWarningName(id));
  pObject->handOverTo(pProxy.get(), true, true);
  KaSmartPtr<KaDbObject> pNew = id.safeOpenObject(KaDb::kForWrite);
  // The proxy's own conversion gives the result, so it too can report false.
  return KaDbObjectImpl::getImpl(pNew.get())->decomposeObject(pNew.get(), saveType, version);
}

bool kadbSaveBefore2000(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (version > KaDb::kDHL_R12)
    return kadbSaveAsProxyOrLeaveOut(pObject, saveType, version);
  kadbLeaveOutForSave(pObject, saveType, version, L" cannot hold it");
  return false;
}
