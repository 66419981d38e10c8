#ifndef KA_DB_GEO_VERTICAL_COORDINATE_SYSTEM_H
#define KA_DB_GEO_VERTICAL_COORDINATE_SYSTEM_H

#include "KaArray.h"
#include "KaRxMembers.h"
#include "KaString.h"

class KaDbGeoCoordinateSystemCategory;

// A vertical coordinate system of the outside geographic module; the core asks only its identifier.
class KA_EXPORT KaDbGeoVerticalCoordinateSystem : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoVerticalCoordinateSystem);

  virtual KaResult getId(KaString& id) const = 0;

  // Through the module's extension: 420 ("Null Ptr") without it, out arguments untouched.
  static KaResult create(const KaString& text, KaSmartPtr<KaDbGeoVerticalCoordinateSystem>& pSystem);
  static KaResult createAll(KaArray<KaSmartPtr<KaDbGeoVerticalCoordinateSystem>>& all,
                            const KaDbGeoCoordinateSystemCategory* pCategory);
};

#endif
