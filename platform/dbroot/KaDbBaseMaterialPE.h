/*
 * Abstract interface that lets viewing code ask for a material's name through a plain KaRxObject
 * pointer.
 */
#ifndef KA_DB_BASE_MATERIAL_P_E_H
#define KA_DB_BASE_MATERIAL_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

// Viewing protocol extension of materials.
class KA_EXPORT KaDbBaseMaterialPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseMaterialPE);

public:
  virtual KaString name(const KaRxObject* pMaterial) const = 0;
};

#endif
