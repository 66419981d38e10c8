#include "KaDbFiler.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbFiler, KaRxObject, KA_RX_NO_CONSTRUCTOR);

namespace
{
// What a controller knows (database, version, audit context) is reached through the filer controller,
// which is not built yet: a filer that has one cannot answer for it.
[[noreturn]] void controllerNotBuilt()
{
  throw KaError(eNotImplementedYet, KaString(L"KaDbFilerController"));
}
} // namespace

KaResult KaDbFiler::filerStatus() const
{
  throw KaError(eNotApplicable);
}

void KaDbFiler::resetFilerStatus()
{
  throw KaError(eNotApplicable);
}

KaDbDatabase* KaDbFiler::database() const
{
  if (controller())
    controllerNotBuilt();
  return nullptr;
}

KaDb::DwgVersion KaDbFiler::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  if (controller())
    controllerNotBuilt();
  if (pMaintReleaseVer)
    *pMaintReleaseVer = KaDb::kMReleaseCurrent;
  return KaDb::kDHL_CURRENT;
}

void KaDbFiler::setController(KaDbFilerController*)
{
  throw KaError(eNotApplicable);
}

KaDbFilerController* KaDbFiler::controller() const
{
  return nullptr;
}

KaDbAuditInfo* KaDbFiler::getAuditInfo() const
{
  if (controller())
    controllerNotBuilt();
  return nullptr;
}
