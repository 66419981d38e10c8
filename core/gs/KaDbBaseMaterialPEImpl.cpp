/*
 * Resolves a generic object to a material and returns its name.
 */
#include "KaDbBaseMaterialPEImpl.h"
#include "KaDbMaterial.h"
#include "KaExtensionTarget.h"

KaString KaDbBaseMaterialPEImpl::name(const KaRxObject* pMaterial) const
{
  return kaExtensionTarget<KaDbMaterial>(pMaterial, L"KaDbMaterial")->name();
}
