#ifndef KA_DB_CAMERA_UPDATER_H
#define KA_DB_CAMERA_UPDATER_H

#include "KaRxObject.h"

class KaDbDatabase;
class KaDbViewTableRecord;

// What the camera module ("CameraEnabler") offers under its name in the service dictionary: bringing
// the cameras of a drawing's view records up to date. The core has no cameras of its own.
class KA_EXPORT KaDbCameraUpdater : public KaRxObject
{
public:
  virtual void updateViewTableRecordCameras(KaDbDatabase* pDb) = 0;
  virtual void updateViewTableRecordCamera(KaDbViewTableRecord* pView) = 0;
};

// Loads the camera module silently and lets it update the view records' cameras; false, and nothing
// done, when the module does not load or offers no updater (a drawing needs no cameras to be whole).
KA_EXPORT bool kadbInitialUpdateViewTableRecordCameras(KaDbDatabase* pDb);
// The same for the camera of one view record.
KA_EXPORT bool kadbUpdateViewTableRecordCamera(KaDbViewTableRecord* pView);

#endif
