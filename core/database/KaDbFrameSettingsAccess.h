#ifndef KA_DB_FRAME_SETTINGS_ACCESS_H
#define KA_DB_FRAME_SETTINGS_ACCESS_H

#include "KaDb.h"
#include "KaDbObject.h"

class KaDbDatabase;

// What IMAGEFRAME, WIPEOUTFRAME and FRAME ask of the raster and wipeout settings objects, whose classes a
// module above the core registers: it installs this when it starts and removes it when it stops.
struct KaDbFrameSettingsAccess
{
  // The raster settings object opened in the mode, made under "ACAD_IMAGE_VARS" when the key is missing;
  // null when the key holds another class.
  KaDbObjectPtr (*openRasterVariables)(KaDbDatabase* pDb, KaDb::OpenMode mode);
  int (*frameMode)(const KaDbObject* pRasterVariables);
  void (*setFrameMode)(KaDbObject* pRasterVariables, int mode);
  // The wipeout settings object opened in the mode; made (under "ACAD_WIPEOUT_VARS") only for write.
  KaDbObjectPtr (*openWipeoutVariables)(KaDbDatabase* pDb, KaDb::OpenMode mode);
  void (*setFrameVisible)(KaDbObject* pWipeoutVariables, bool visible);
};

KA_EXPORT void kadbSetFrameSettingsAccess(const KaDbFrameSettingsAccess* pAccess);
// Null while no module has installed it.
KA_EXPORT const KaDbFrameSettingsAccess* kadbFrameSettingsAccess();

#endif
