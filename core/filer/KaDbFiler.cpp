/*
 * Answers questions about the database, version and audit by looking up the filing context of the
 * virtual controller() on each call, so a filer that overrides controller() gets these answers
 * without more code. Status and setController throw until a concrete filer supports them.
 */
#include "KaDbFiler.h"
#include "KaDbFilingContext.h"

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
  KaDbFilingContext* pContext = KaDbFilingContext::of(controller());
  return pContext ? pContext->filingDatabase() : nullptr;
}

KaDb::DwgVersion KaDbFiler::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  if (KaDbFilingContext* pContext = KaDbFilingContext::of(controller()))
    return pContext->filingVersion(pMaintReleaseVer);
  // The release is an optional output, so it is filled in only when the caller passed a place for
  // it.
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
  KaDbFilingContext* pContext = KaDbFilingContext::of(controller());
  return pContext ? pContext->filingAuditInfo() : nullptr;
}
