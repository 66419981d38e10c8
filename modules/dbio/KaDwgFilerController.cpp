#include "KaDwgFilerController.h"
#include "KaDbObject.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDwgFilerController> KaDwgFilerController::create()
{
  return KaRxObjectImpl<KaDwgFilerController>::createObject();
}

KaSmartPtr<KaDbObject> KaDwgFilerController::loadObject(KaUInt64)
{
  throw KaError(eNotApplicable, KaString(L"a DWG load leaves no object on disk"));
}
