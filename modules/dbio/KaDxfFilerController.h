#ifndef KA_DXF_FILER_CONTROLLER_H
#define KA_DXF_FILER_CONTROLLER_H

#include "KaDbDxfLoader.h"
#include "KaDbFilerController.h"

// The controller of one DXF load or save: attached to the database while a drawing is read, the
// controller every filer of the load or save answers. A DXF load reads every object at once, so
// nothing is ever left on disk for loadObject. Records that name what the file gives later hand it
// resolvers, run once the whole file is read.
class KaDxfFilerController : public KaDbFilerController, public KaDbDxfLoader
{
public:
  static KaSmartPtr<KaDxfFilerController> create();

  KaSmartPtr<KaDbObject> loadObject(KaUInt64 loadKey) override;
  using KaDbFilerController::loadObject;
  void* castToDxfLoader() override { return static_cast<KaDbDxfLoader*>(this); }

  void setVersion(KaDb::DwgVersion version, KaDb::MaintReleaseVer maintVer = KaDb::kMRelease0)
  {
    m_dwgVersion = version;
    m_maintReleaseVer = maintVer;
  }
  void setPartiallyOpened(bool on) { m_partiallyOpened = on; }
  // A database holding the header of the stream's drawing only.
  KaSmartPtr<KaDbDatabase> loadDbHeader(KaDbHostAppServices* pHost) override;
  void setAllowCPConversion(bool on) { m_allowCPConversion = on; }
};

#endif
