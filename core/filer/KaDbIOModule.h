#ifndef KA_DB_IO_MODULE_H
#define KA_DB_IO_MODULE_H

#include "KaDb.h"
#include "KaRxModule.h"
#include "KaSmartPtr.h"
#include "KaTimeStamp.h"

class KaBitBinaryData;
class KaDbAuditInfo;
class KaDbDatabase;
class KaDbDxfFiler;
class KaDbEntity;
class KaDbFilerController;
class KaDbObject;
class KaResBuf;
class KaStreamBuf;

// The file loader module "XV_DbIO" as the core calls it: drawing files are read and written there.
// Every core operation that needs it goes through load(), which loads the module by name (reported,
// not silent) and makes sure it is this kind of module; the operation then makes one call.
class KA_EXPORT KaDbIOModule : public KaRxModule
{
public:
  static constexpr const wchar_t* kModuleName = L"XV_DbIO";

  ~KaDbIOModule() override;

  // The loaded module. Throws 57 ("File not found", with the module name) when it cannot be loaded
  // and 63 ("Not that kind of class") when what loaded under the name is no file loader module;
  // nothing is changed in either case.
  static KaDbIOModule* load();

  // A controller already open on the stream: it answers the version at once and can give the
  // preview image and a header-only database. The flag is always false.
  virtual KaSmartPtr<KaDbFilerController> createFilerController(KaStreamBuf* pStream, bool flag) = 0;
  // Reads the drawing into the database; a partial load keeps the controller attached until closeInput.
  virtual void readFile(KaDbDatabase* pDb, KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                        const KaString& password, bool allowCPConversion) = 0;
  virtual void writeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::SaveType saveType,
                         KaDb::DwgVersion version, bool saveThumbnail, int dxfPrecision) = 0;
  virtual KaTimeStamp lastModTime(KaStreamBuf* pStream) = 0;
  // A new proxy holding the object's data as the version files it.
  virtual KaSmartPtr<KaDbObject> objectToProxy(KaDbObject* pObject, KaDb::DwgVersion version,
                                               KaDb::MaintReleaseVer maintVer) = 0;
  // Kept for the module's slot order; the core never calls it.
  virtual void reserved() = 0;
  virtual KaSmartPtr<KaResBuf> entityDxfData(const KaDbEntity* pEntity) = 0;
  // The proxy is open for write; 0 on success.
  virtual KaResult proxyToObject(KaDbObject* pProxy, void* pReserved) = 0;
  virtual void proxyGraphics(const KaDbEntity* pEntity, KaBitBinaryData& data, KaDb::DwgVersion version) = 0;
  virtual KaSmartPtr<KaDbDxfFiler> createDxfReader(KaDbDatabase* pDb, KaStreamBuf* pStream) = 0;
  // After seek(0, kSeekFromStart) the writer reads back what it wrote.
  virtual KaSmartPtr<KaDbDxfFiler> createDxfWriter(KaDbDatabase* pDb, KaStreamBuf* pStream) = 0;
};

#endif
