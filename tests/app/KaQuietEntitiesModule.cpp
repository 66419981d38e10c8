// The entity module of the converter's tests, loaded by the bare name "XV_DbEntities": its audit of
// a drawing finds and fixes one error for each line of the drawing's file name, where the tests' file
// module leaves the texts of the drawing's AUDIT lines ("UNNAMED": found, without a line); else nothing.
#include "KaDbAuditInfo.h"
#include "KaDbEntitiesModule.h"
#include "KaDbDatabase.h"
#include "KaRxNamedModule.h"

#include <sstream>
#include <string>

namespace
{
class KaQuietEntitiesModule : public KaRxNamedModule<KaDbEntitiesModule>
{
public:
  using KaRxNamedModule::KaRxNamedModule;
  void auditDatabase(KaDbDatabase* pDb, KaDbAuditInfo* pAuditInfo) override
  {
    pAuditInfo->errorsFound(0);
    const std::string texts = pDb->getFilename().toUtf8();
    std::istringstream lines(texts);
    for (std::string line; std::getline(lines, line);)
    {
      if (line == "UNNAMED")
      {
        pAuditInfo->errorsFound(1); // counted without a line
        continue;
      }
      pAuditInfo->printError(KaString(L"TEST handle 1F"), KaString(line.c_str()), KaString(L"Invalid"),
                             KaString(L"Fixed"));
      pAuditInfo->errorsFound(1);
      pAuditInfo->errorsFixed(1);
    }
  }
  KaDbAuditInfo* newAuditInfo() override { return new KaDbAuditInfo; }
};
} // namespace

extern "C" __attribute__((visibility("default"))) KaRxModule* karxCreateModuleObject(void*, const KaString& name)
{
  return new KaQuietEntitiesModule(name);
}
