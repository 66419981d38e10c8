#include "KaDbBaseLinetypePEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseLinetypePEImpl::name(const KaRxObject* pLinetype) const
{
  kaExtensionWaitsFor(pLinetype, L"KaDbLinetypeTableRecord", L"name");
}

int KaDbBaseLinetypePEImpl::numDashes(const KaRxObject* pLinetype) const
{
  kaExtensionWaitsFor(pLinetype, L"KaDbLinetypeTableRecord", L"numDashes");
}

double KaDbBaseLinetypePEImpl::patternLength(const KaRxObject* pLinetype) const
{
  kaExtensionWaitsFor(pLinetype, L"KaDbLinetypeTableRecord", L"patternLength");
}
