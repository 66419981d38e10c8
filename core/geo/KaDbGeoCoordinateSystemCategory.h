#ifndef KA_DB_GEO_COORDINATE_SYSTEM_CATEGORY_H
#define KA_DB_GEO_COORDINATE_SYSTEM_CATEGORY_H

#include "KaArray.h"
#include "KaRxMembers.h"
#include "KaString.h"

class KaDbGeoCoordinateSystem;

// A named group of the outside geographic module's coordinate systems; the core calls none of it.
class KA_EXPORT KaDbGeoCoordinateSystemCategory : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoCoordinateSystemCategory);

  virtual KaResult getId(KaString& id) const = 0;
  virtual KaResult getNumOfCoordinateSystem(int& num) const = 0;
  virtual KaResult getCoordinateSystemAt(int index, KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem) const = 0;

  // Through the module's extension: 420 ("Null Ptr") without it, the array untouched.
  static KaResult createAll(KaArray<KaSmartPtr<KaDbGeoCoordinateSystemCategory>>& all);
};

#endif
