/*
 * Answers for objects without per-context data: both queries return false whatever the arguments,
 * and both changes throw eNotApplicable.
 */
#include "KaDbObjectContextDefaultPE.h"
#include "KaError.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbObjectContextDefaultPE, KaDbObjectContextInterface, {
  KaSmartPtr<KaDbObjectContextDefaultPE> p = KaRxObjectImpl<KaDbObjectContextDefaultPE>::createObject();
  return KaRxObjectPtr(p.get());
});

bool KaDbObjectContextDefaultPE::supportsCollection(const KaRxObject*, const KaString&) const
{
  return false;
}

bool KaDbObjectContextDefaultPE::hasContext(const KaRxObject*, const KaRxObject*) const
{
  return false;
}

// Throws instead of returning quietly, so a caller cannot take the context for added while
// hasContext keeps answering false.
void KaDbObjectContextDefaultPE::addContext(KaRxObject*, const KaRxObject*) const
{
  throw KaError(eNotApplicable, KaString(L"the object keeps no per-context data"));
}

void KaDbObjectContextDefaultPE::removeContext(KaRxObject*, const KaRxObject*) const
{
  throw KaError(eNotApplicable, KaString(L"the object keeps no per-context data"));
}
