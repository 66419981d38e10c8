#include "KaDbCameraUpdater.h"
#include "KaRxDictionary.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"

namespace
{
const wchar_t* const kCameraModule = L"CameraEnabler";
}

bool kadbInitialUpdateViewTableRecordCameras(KaDbDatabase* pDb)
{
  if (!pDb)
    return false;
  KaRxDictionary* pServices = karxServiceDictionary();
  KaRxObjectPtr pService = pServices ? pServices->getAt(KaString(kCameraModule)) : KaRxObjectPtr();
  if (pService.isNull())
  {
    if (!karxLoadApp(KaString(kCameraModule)))
      return false;
    pService = pServices ? pServices->getAt(KaString(kCameraModule)) : KaRxObjectPtr();
  }
  auto* pUpdater = dynamic_cast<KaDbCameraUpdater*>(pService.get());
  if (!pUpdater)
    return false;
  pUpdater->updateViewTableRecordCameras(pDb);
  return true;
}
