/*
 * Declares the interface behind the static calls of KaDbGeoCompoundCoordinateSystem.
 */
#ifndef KA_DB_GEO_COMPOUND_COORDINATE_SYSTEM_PE_H
#define KA_DB_GEO_COMPOUND_COORDINATE_SYSTEM_PE_H

#include "KaRxMembers.h"
#include "KaString.h"

class KaDbGeoCompoundCoordinateSystem;

// Attached by the geographic module to the compound coordinate-system class.
class KA_EXPORT KaDbGeoCompoundCoordinateSystemPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoCompoundCoordinateSystemPE);

  // Receives the caller's own smart pointer by reference, so what is set here reaches the caller
  // directly.
  virtual KaResult create(const KaString& text, KaSmartPtr<KaDbGeoCompoundCoordinateSystem>& pSystem) const = 0;
  virtual KaResult verify(const KaString& horizontal, const KaString& vertical) const = 0;
};

#endif
