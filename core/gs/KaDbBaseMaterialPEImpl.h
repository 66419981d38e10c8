/*
 * Declares the name query that lets viewing code read a material through a generic object.
 */
#ifndef KA_DB_BASE_MATERIAL_P_E_IMPL_H
#define KA_DB_BASE_MATERIAL_P_E_IMPL_H

#include "KaBaseMaterialPEImpl.h"

// Viewing extension of materials.
class KA_EXPORT KaDbBaseMaterialPEImpl : public KaBaseMaterialPEImpl
{
public:
  KaString name(const KaRxObject* pMaterial) const override;
};

#endif
