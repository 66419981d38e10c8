/*
 * Declares the interface behind the static create and createAll of
 * KaDbGeoVerticalCoordinateSystem, which find an implementation through this class's descriptor
 * and pass their arguments straight on, so a change to a signature here must be matched there.
 */
#ifndef KA_DB_GEO_VERTICAL_COORDINATE_SYSTEM_PE_H
#define KA_DB_GEO_VERTICAL_COORDINATE_SYSTEM_PE_H

#include "KaArray.h"
#include "KaRxMembers.h"
#include "KaString.h"

class KaDbGeoVerticalCoordinateSystem;
class KaDbGeoCoordinateSystemCategory;

// Attached by the geographic module to the vertical coordinate-system class: makes its systems.
class KA_EXPORT KaDbGeoVerticalCoordinateSystemPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoVerticalCoordinateSystemPE);

  virtual KaResult create(const KaString& text, KaSmartPtr<KaDbGeoVerticalCoordinateSystem>& pSystem) const = 0;
  virtual KaResult createAll(KaArray<KaSmartPtr<KaDbGeoVerticalCoordinateSystem>>& all,
                             const KaDbGeoCoordinateSystemCategory* pCategory) const = 0;
};

#endif
