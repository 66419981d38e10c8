// The entity module of the converter's tests, loaded by the bare name "XV_DbEntities": its audit of
// a drawing finds nothing.
#include "KaDbAuditInfo.h"
#include "KaDbEntitiesModule.h"
#include "KaRxNamedModule.h"

namespace
{
class KaQuietEntitiesModule : public KaRxNamedModule<KaDbEntitiesModule>
{
public:
  using KaRxNamedModule::KaRxNamedModule;
  void auditDatabase(KaDbDatabase*, KaDbAuditInfo* pAuditInfo) override { pAuditInfo->errorsFound(0); }
  KaDbAuditInfo* newAuditInfo() override { return new KaDbAuditInfo; }
};
} // namespace

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaQuietEntitiesModule(name);
}
