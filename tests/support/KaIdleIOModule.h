/*
 * Answers each loader operation with the least it can, so a test overrides only what it needs.
 * Operations that would hand back an object throw eInvalidInput, the void ones do nothing, and the
 * remaining ones return a fixed or default value.
 */
#ifndef KA_IDLE_IO_MODULE_H
#define KA_IDLE_IO_MODULE_H

#include "KaDbIOModule.h"
#include "KaError.h"
#include "KaInProcessModule.h"

// A file loader module under its real name that reads and writes nothing; tests override what they
// look at.
class KaIdleIOModule : public KaInProcessModule<KaDbIOModule>
{
public:
  KaString moduleName() const override { return KaDbIOModule::kModuleName; }
  KaSmartPtr<KaDbFilerController> createFilerController(KaStreamBuf*, bool) override { throw KaError(eInvalidInput); }
  // The database is left as it was, so the caller sees a read that succeeds and brings in nothing.
  void readFile(KaDbDatabase*, KaStreamBuf*, bool, KaDbAuditInfo*, const KaString&, bool) override {}
  void writeFile(KaDbDatabase*, KaStreamBuf*, KaDb::SaveType, KaDb::DwgVersion, bool, int) override {}
  KaTimeStamp lastModTime(KaStreamBuf*) override { return KaTimeStamp(); }
  // Throws instead of returning a null pointer, so an unexpected call shows at once.
  KaSmartPtr<KaDbObject> objectToProxy(KaDbObject*, KaDb::DwgVersion, KaDb::MaintReleaseVer) override
  {
    throw KaError(eInvalidInput);
  }
  void reserved() override {}
  KaSmartPtr<KaResBuf> entityDxfData(const KaDbEntity*) override { throw KaError(eInvalidInput); }
  // Reports success with the object untouched.
  KaResult proxyToObject(KaDbObject*, void*) override { return eOk; }
  void proxyGraphics(const KaDbEntity*, KaBitBinaryData&, KaDb::DwgVersion) override {}
  KaSmartPtr<KaDbDxfFiler> createDxfReader(KaDbDatabase*, KaStreamBuf*) override { throw KaError(eInvalidInput); }
  KaSmartPtr<KaDbDxfFiler> createDxfWriter(KaDbDatabase*, KaStreamBuf*) override { throw KaError(eInvalidInput); }
};

#endif
