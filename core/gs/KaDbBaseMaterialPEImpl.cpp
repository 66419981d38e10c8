#include "KaDbBaseMaterialPEImpl.h"
#include "KaError.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseMaterialPEImpl::name(const KaRxObject* pMaterial) const
{
  kaCheckExtensionTarget(pMaterial, L"KaDbMaterial");
  throw KaError(eNotImplementedYet, KaString(L"name waits for the material name of KaDbMaterial"));
}
