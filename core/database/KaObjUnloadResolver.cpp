#include "KaObjUnloadResolver.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbObject.h"
#include "KaDbStub.h"
#include "KaError.h"

KaRxObject* KaObjUnloadResolver::queryX(const KaRxClass* pClass) const
{
  KaRxClass* pObjectClass = KaDbObject::desc();
  if (!pClass || !pObjectClass || (pClass != pObjectClass && !pClass->isDerivedFrom(pObjectClass)))
    return KaRxObject::queryX(pClass);
  return load();
}

KaRxObject* KaObjUnloadResolver::load() const
{
  // Reading an object at a load position is the file module's work, done through the filer controller.
  throw KaError(eNotImplementedYet, KaString(L"reloading an unloaded object"));
}
