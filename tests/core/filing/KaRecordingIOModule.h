#ifndef KA_RECORDING_IO_MODULE_H
#define KA_RECORDING_IO_MODULE_H

#include "KaDbIOModule.h"

#include <vector>

// One call the core made to the file module, with the arguments it handed over.
struct KaIOModuleCall
{
  enum Kind
  {
    kRead,
    kWrite
  };
  Kind kind = kRead;
  KaDbDatabase* pDb = nullptr;
  KaStreamBuf* pStream = nullptr;
  bool partialLoad = false;
  KaDbAuditInfo* pAuditInfo = nullptr;
  bool fixErrors = false; // of the audit context, at the time of the call
  KaString password;
  bool allowCPConversion = false;
  KaDb::SaveType saveType = KaDb::kDwg;
  KaDb::DwgVersion version = KaDb::kDHL_Unknown;
  bool saveThumbnail = false;
  int dxfPrecision = 0;
};

// The file module of the tests, built as the module "XV_DbIO": it records every read and write and
// fails them with a chosen code when told to. The tests reach it through KaDbIOModule::load().
class KaRecordingIOModule : public KaDbIOModule
{
public:
  explicit KaRecordingIOModule(const KaString& name);
  ~KaRecordingIOModule() override;

  void addRef() override;
  void release() override;
  void* sysData() const override;
  void deleteModule() override;
  void initApp() override;
  void uninitApp() override;
  KaString moduleName() const override;
  KaSmartPtr<KaDbFilerController> createFilerController(KaStreamBuf* pStream, bool flag) override;
  void readFile(KaDbDatabase* pDb, KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                const KaString& password, bool allowCPConversion) override;
  void writeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::SaveType saveType, KaDb::DwgVersion version,
                 bool saveThumbnail, int dxfPrecision) override;
  KaTimeStamp lastModTime(KaStreamBuf* pStream) override;
  KaSmartPtr<KaDbObject> objectToProxy(KaDbObject* pObject, KaDb::DwgVersion version,
                                       KaDb::MaintReleaseVer maintVer) override;
  void reserved() override;
  KaSmartPtr<KaResBuf> entityDxfData(const KaDbEntity* pEntity) override;
  KaResult proxyToObject(KaDbObject* pProxy, void* pReserved) override;
  void proxyGraphics(const KaDbEntity* pEntity, KaBitBinaryData& data, KaDb::DwgVersion version) override;
  KaSmartPtr<KaDbDxfFiler> createDxfReader(KaDbDatabase* pDb, KaStreamBuf* pStream) override;
  KaSmartPtr<KaDbDxfFiler> createDxfWriter(KaDbDatabase* pDb, KaStreamBuf* pStream) override;

  std::vector<KaIOModuleCall> calls;
  // Reads and writes throw this code after recording the call; eOk lets them succeed.
  KaResult failWith = eOk;

private:
  KaString m_name;
};

#endif
