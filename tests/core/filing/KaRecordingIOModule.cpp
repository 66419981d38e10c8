// The file module of the tests; loaded by the bare name "XV_DbIO" from the tests' module folder.
#include "KaRecordingIOModule.h"
#include "KaDbAuditInfo.h"
#include "KaError.h"

KaRecordingIOModule::KaRecordingIOModule(const KaString& name) : m_name(name) {}
KaRecordingIOModule::~KaRecordingIOModule() = default;

// Counting references does nothing here, so the module's life does not follow smart pointers; it
// ends when deleteModule() is called.
void KaRecordingIOModule::addRef() {}
void KaRecordingIOModule::release() {}
void* KaRecordingIOModule::sysData() const
{
  return nullptr;
}
void KaRecordingIOModule::deleteModule()
{
  // Matches the plain new in karxCreateModuleObject(), so the object has to come from the heap,
  // and no member may be touched after this line. The recorded calls go with it.
  delete this;
}
void KaRecordingIOModule::initApp() {}
void KaRecordingIOModule::uninitApp() {}
KaString KaRecordingIOModule::moduleName() const
{
  return m_name;
}

void KaRecordingIOModule::readFile(KaDbDatabase* pDb, KaStreamBuf* pStream, bool partialLoad,
                                   KaDbAuditInfo* pAuditInfo, const KaString& password, bool allowCPConversion)
{
  // The fields that belong to writing, such as saveType and dxfPrecision, keep their defaults in a
  // read record.
  KaIOModuleCall call;
  call.kind = KaIOModuleCall::kRead;
  call.pDb = pDb;
  call.pStream = pStream;
  call.partialLoad = partialLoad;
  call.pAuditInfo = pAuditInfo;
  // The flag is copied now because the record keeps just a bare pointer to the audit context,
  // which need not outlive the call. A null context counts as false.
  call.fixErrors = pAuditInfo && pAuditInfo->fixErrors();
  call.password = password;
  call.allowCPConversion = allowCPConversion;
  // Stored before the failure check, so a read that is told to fail still appears in calls.
  calls.push_back(call);
  if (failWith != eOk)
    throw KaError(failWith, L"recording module");
}

void KaRecordingIOModule::writeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::SaveType saveType,
                                    KaDb::DwgVersion version, bool saveThumbnail, int dxfPrecision)
{
  KaIOModuleCall call;
  call.kind = KaIOModuleCall::kWrite;
  call.pDb = pDb;
  call.pStream = pStream;
  call.saveType = saveType;
  call.version = version;
  call.saveThumbnail = saveThumbnail;
  call.dxfPrecision = dxfPrecision;
  // Same order as in readFile(): record first, then throw if failWith is set.
  calls.push_back(call);
  if (failWith != eOk)
    throw KaError(failWith, L"recording module");
}

// The rest is not used by the tests of this module.
KaSmartPtr<KaDbFilerController> KaRecordingIOModule::createFilerController(KaStreamBuf*, bool)
{
  throw KaError(eNotImplementedYet);
}
KaTimeStamp KaRecordingIOModule::lastModTime(KaStreamBuf*)
{
  throw KaError(eNotImplementedYet);
}
KaSmartPtr<KaDbObject> KaRecordingIOModule::objectToProxy(KaDbObject*, KaDb::DwgVersion, KaDb::MaintReleaseVer)
{
  throw KaError(eNotImplementedYet);
}
void KaRecordingIOModule::reserved() {}
KaSmartPtr<KaResBuf> KaRecordingIOModule::entityDxfData(const KaDbEntity*)
{
  throw KaError(eNotImplementedYet);
}
KaResult KaRecordingIOModule::proxyToObject(KaDbObject*, void*)
{
  // The result type carries the code here, so this one returns it where its neighbours throw.
  return eNotImplementedYet;
}
void KaRecordingIOModule::proxyGraphics(const KaDbEntity*, KaBitBinaryData&, KaDb::DwgVersion)
{
  throw KaError(eNotImplementedYet);
}
KaSmartPtr<KaDbDxfFiler> KaRecordingIOModule::createDxfReader(KaDbDatabase*, KaStreamBuf*)
{
  throw KaError(eNotImplementedYet);
}
KaSmartPtr<KaDbDxfFiler> KaRecordingIOModule::createDxfWriter(KaDbDatabase*, KaStreamBuf*)
{
  throw KaError(eNotImplementedYet);
}

// C linkage keeps the name unmangled, so a loader can look it up by its plain text, and the
// visibility attribute exports it even when the module is built with hidden symbols.
extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaRecordingIOModule(name);
}
