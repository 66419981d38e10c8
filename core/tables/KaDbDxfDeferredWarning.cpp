/*
 * Reports a warning about an object read from DXF, held back by the loader until it calls resolve,
 * or given at once when the filer has no loader. An object that has an id by then is named by it,
 * otherwise by its class.
 */
#include "KaDbDxfDeferredWarning.h"

#include "KaDbDatabase.h"
#include "KaDbDxfFiler.h"
#include "KaDbDxfLoader.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaRxObjectImpl.h"

void KaDbDxfDeferredWarning::warn(KaDbObject* pObject, KaDbDxfFiler* pFiler, const KaString& what)
{
  KaDbDatabase* pDb = pObject->database() ? pObject->database() : (pFiler ? pFiler->database() : nullptr);
  KaSmartPtr<KaDbDxfDeferredWarning> p = KaRxObjectImpl<KaDbDxfDeferredWarning>::createObject(pObject, pDb, what);
  if (KaDbDxfLoader* pLoader = KaDbDxfLoader::of(pFiler))
    pLoader->keepResolver(p.get());
  else
    p->resolve();
}

void KaDbDxfDeferredWarning::resolve()
{
  KaDbHostAppServices* pHost = m_pDb ? m_pDb->appServices() : nullptr;
  if (!pHost)
    return;
  const KaDbObjectId id = m_pObject->objectId();
  KaString name;
  if (!id.isNull())
    name = kaDbGetWarningName(id);
  else
  {
    const KaRxClass* pClass = m_pObject->isA();
    name = (pClass ? pClass->dxfName() : KaString(L"?")) + L" without handle";
  }
  // The name is built by now, so the object can be let go before the host is called.
  m_pObject.release();
  pHost->warning(name + L": " + m_what);
}
