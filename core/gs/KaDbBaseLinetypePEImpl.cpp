#include "KaDbBaseLinetypePEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseLinetypePEImpl::name(const KaRxObject* pLinetype) const
{
  kaCheckExtensionTarget(pLinetype, L"KaDbLinetypeTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"name waits for KaDbLinetypeTableRecord"));
}

int KaDbBaseLinetypePEImpl::numDashes(const KaRxObject* pLinetype) const
{
  kaCheckExtensionTarget(pLinetype, L"KaDbLinetypeTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"numDashes waits for KaDbLinetypeTableRecord"));
}

double KaDbBaseLinetypePEImpl::patternLength(const KaRxObject* pLinetype) const
{
  kaCheckExtensionTarget(pLinetype, L"KaDbLinetypeTableRecord");
  throw KaError(eNotImplementedYet, KaString(L"patternLength waits for KaDbLinetypeTableRecord"));
}
