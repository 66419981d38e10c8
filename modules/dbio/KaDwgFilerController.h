#ifndef KA_DWG_FILER_CONTROLLER_H
#define KA_DWG_FILER_CONTROLLER_H

#include "KaDbFilerController.h"

// The controller of one load or save of a DWG file of R13 to 2000. A load reads every object at
// once, so nothing is left on disk for loadObject.
class KaDwgFilerController : public KaDbFilerController
{
public:
  static KaSmartPtr<KaDwgFilerController> create();

  KaSmartPtr<KaDbObject> loadObject(KaUInt64 loadKey) override;
  using KaDbFilerController::loadObject;
  // A new drawing of the host holding the file's header variables only, its objects not read.
  KaSmartPtr<KaDbDatabase> loadDbHeader(KaDbHostAppServices* pHost) override;

  void setVersion(KaDb::DwgVersion version, KaDb::MaintReleaseVer maintVer = KaDb::kMRelease0)
  {
    m_dwgVersion = version;
    m_maintReleaseVer = maintVer;
  }
  void setPartiallyOpened(bool on) { m_partiallyOpened = on; }
  void setAllowCPConversion(bool on) { m_allowCPConversion = on; }
};

#endif
