/*
 * Each call looks the updater up afresh in the service dictionary and loads the module only when
 * the name is not found there. A null database or view answers false before that, so it never
 * causes a load.
 */
#include "KaDbCameraUpdater.h"
#include "KaRxDictionary.h"
#include "KaRxDynamicLinker.h"
#include "KaRxInit.h"

namespace
{
const wchar_t* const kCameraModule = L"CameraEnabler";


KaDbCameraUpdater* cameraModule()
{
  KaRxDictionary* pServices = karxServiceDictionary();
  KaRxObjectPtr pService = pServices ? pServices->getAt(KaString(kCameraModule)) : KaRxObjectPtr();
  if (pService.isNull())
  {
    if (!karxLoadApp(KaString(kCameraModule)))
      return nullptr;
    // A successful load hands back no updater, so the name is looked up a second time.
    pService = pServices ? pServices->getAt(KaString(kCameraModule)) : KaRxObjectPtr();
  }
  // The service dictionary keeps the module's updater for as long as the module is loaded.
  return dynamic_cast<KaDbCameraUpdater*>(pService.get());
}
} // namespace

bool kadbInitialUpdateViewTableRecordCameras(KaDbDatabase* pDb)
{
  KaDbCameraUpdater* pUpdater = pDb ? cameraModule() : nullptr;
  if (!pUpdater)
    return false;
  pUpdater->updateViewTableRecordCameras(pDb);
  return true;
}

bool kadbUpdateViewTableRecordCamera(KaDbViewTableRecord* pView)
{
  KaDbCameraUpdater* pUpdater = pView ? cameraModule() : nullptr;
  if (!pUpdater)
    return false;
  pUpdater->updateViewTableRecordCamera(pView);
  return true;
}
