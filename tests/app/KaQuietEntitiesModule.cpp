// The entity module of the converter's tests, loaded by the bare name "XV_DbEntities": its audit of
// a drawing finds nothing.
#include "KaDbAuditInfo.h"
#include "KaDbEntitiesModule.h"

namespace
{
class KaQuietEntitiesModule : public KaDbEntitiesModule
{
public:
  explicit KaQuietEntitiesModule(const KaString& name) : m_name(name) {}
  void addRef() override {}
  void release() override {}
  void* sysData() const override { return nullptr; }
  void deleteModule() override { delete this; }
  void initApp() override {}
  void uninitApp() override {}
  KaString moduleName() const override { return m_name; }
  void auditDatabase(KaDbDatabase*, KaDbAuditInfo* pAuditInfo) override { pAuditInfo->errorsFound(0); }
  KaDbAuditInfo* newAuditInfo() override { return new KaDbAuditInfo; }

private:
  KaString m_name;
};
} // namespace

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaQuietEntitiesModule(name);
}
