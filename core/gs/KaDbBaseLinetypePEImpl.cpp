/*
 * Reads linetype properties from generic objects: each call resolves its argument to a linetype
 * record and returns that record's own value, so the name, dash count and pattern length are not
 * stored here.
 */
#include "KaDbBaseLinetypePEImpl.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseLinetypePEImpl::name(const KaRxObject* pLinetype) const
{
  return kaExtensionTarget<KaDbLinetypeTableRecord>(pLinetype, L"KaDbLinetypeTableRecord")->getName();
}

int KaDbBaseLinetypePEImpl::numDashes(const KaRxObject* pLinetype) const
{
  return kaExtensionTarget<KaDbLinetypeTableRecord>(pLinetype, L"KaDbLinetypeTableRecord")->numDashes();
}

double KaDbBaseLinetypePEImpl::patternLength(const KaRxObject* pLinetype) const
{
  return kaExtensionTarget<KaDbLinetypeTableRecord>(pLinetype, L"KaDbLinetypeTableRecord")->patternLength();
}
