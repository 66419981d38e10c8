/*
 * Default behaviour for filers, built around the virtual controller(), which returns null here.
 * Database, version and audit info are all asked of that controller, so overriding controller()
 * redirects these defaults together. Status calls and setController throw eNotApplicable unless a
 * filer overrides them.
 */
#include "KaDbFiler.h"
#include "KaDbFilerController.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbFiler, KaRxObject, KA_RX_NO_CONSTRUCTOR);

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
  KaDbFilerController* pController = controller();
  return pController ? pController->database() : nullptr;
}

KaDb::DwgVersion KaDbFiler::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  if (KaDbFilerController* pController = controller())
    return pController->getDwgVer(pMaintReleaseVer);
  // Without a controller the current version is reported, together with the current maintenance
  // release if the caller asked for it.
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
  KaDbFilerController* pController = controller();
  return pController ? pController->getAuditInfo() : nullptr;
}
