#include "KaDxfFilerController.h"
#include "KaDbObject.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDxfFilerController> KaDxfFilerController::create()
{
  return KaRxObjectImpl<KaDxfFilerController>::createObject();
}

KaSmartPtr<KaDbObject> KaDxfFilerController::loadObject(KaUInt64)
{
  throw KaError(eNotApplicable, KaString(L"a DXF load leaves no object on disk"));
}
