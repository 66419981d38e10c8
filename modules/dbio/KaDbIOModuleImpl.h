#ifndef KA_DB_IO_MODULE_IMPL_H
#define KA_DB_IO_MODULE_IMPL_H

#include "KaDbIOModule.h"

// The file loader module "XV_DbIO": reads and writes drawings as ASCII and binary DXF. DWG files
// are not read or written yet and fail with result 3.
class KaDbIOModuleImpl : public KaDbIOModule
{
public:
  explicit KaDbIOModuleImpl(const KaString& name);
  ~KaDbIOModuleImpl() override;

  void addRef() override {}
  void release() override {}
  void* sysData() const override { return nullptr; }
  void deleteModule() override;
  void initApp() override;
  void uninitApp() override;
  KaString moduleName() const override { return m_name; }

  KaSmartPtr<KaDbFilerController> createFilerController(KaStreamBuf* pStream, bool flag) override;
  void readFile(KaDbDatabase* pDb, KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                const KaString& password, bool allowCPConversion) override;
  void writeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::SaveType saveType, KaDb::DwgVersion version,
                 bool saveThumbnail, int dxfPrecision) override;
  KaTimeStamp lastModTime(KaStreamBuf* pStream) override;
  KaSmartPtr<KaDbObject> objectToProxy(KaDbObject* pObject, KaDb::DwgVersion version,
                                       KaDb::MaintReleaseVer maintVer) override;
  void reserved() override {}
  KaSmartPtr<KaResBuf> entityDxfData(const KaDbEntity* pEntity) override;
  KaResult proxyToObject(KaDbObject* pProxy, void* pReserved) override;
  void proxyGraphics(const KaDbEntity* pEntity, KaBitBinaryData& data, KaDb::DwgVersion version) override;
  KaSmartPtr<KaDbDxfFiler> createDxfReader(KaDbDatabase* pDb, KaStreamBuf* pStream) override;
  KaSmartPtr<KaDbDxfFiler> createDxfWriter(KaDbDatabase* pDb, KaStreamBuf* pStream) override;

  // Whether the stream, at its current position, starts a DWG file ("AC" and a version number).
  static bool looksLikeDwg(KaStreamBuf* pStream);

private:
  static void composeForLoad(KaDbDatabase* pDb, KaDb::SaveType saveType, KaDbAuditInfo* pAuditInfo);
  static void decomposeForSave(KaDbDatabase* pDb, KaDb::SaveType saveType, KaDb::DwgVersion version);
  static void adjustLayouts(KaDbDatabase* pDb);
  static void writeR12Dwg(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::DwgVersion version, int dxfPrecision);

  KaString m_name;
  bool m_registeredDxfFiler = false;
};

#endif
