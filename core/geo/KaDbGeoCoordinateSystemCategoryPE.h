#ifndef KA_DB_GEO_COORDINATE_SYSTEM_CATEGORY_PE_H
#define KA_DB_GEO_COORDINATE_SYSTEM_CATEGORY_PE_H

#include "KaArray.h"
#include "KaRxMembers.h"

class KaDbGeoCoordinateSystemCategory;

// Attached by the geographic module to the category class: makes the categories.
class KA_EXPORT KaDbGeoCoordinateSystemCategoryPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoCoordinateSystemCategoryPE);

  virtual KaResult createAll(KaArray<KaSmartPtr<KaDbGeoCoordinateSystemCategory>>& all) const = 0;
};

#endif
