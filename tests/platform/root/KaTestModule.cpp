// A module loaded by name in the tests: it records its start and end in the system registry.
#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaRxModule.h"
#include "KaRxObjectImpl.h"

namespace
{
class TestModule : public KaRxModule
{
public:
  explicit TestModule(const KaString& name) : m_name(name) {}
  void addRef() override {}
  void release() override {}
  void* sysData() const override { return nullptr; }
  void deleteModule() override { delete this; }
  void initApp() override { karxSysRegistry()->putAt(L"KaTestModuleStarted", KaRxObject::desc()); }
  void uninitApp() override { karxSysRegistry()->remove(L"KaTestModuleStarted"); }
  KaString moduleName() const override { return m_name; }

private:
  KaString m_name;
};
} // namespace

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new TestModule(name);
}
