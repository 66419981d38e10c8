#ifndef KA_DB_REGION_H
#define KA_DB_REGION_H

#include "KaDbModelerGeometry.h"

// A bounded planar area of the modeler, filed as every modeler entity is.
class KaDbRegion : public KaDbModelerGeometry
{
public:
  KA_DECLARE_MEMBERS(KaDbRegion);

  KaDbRegion();
};

using KaDbRegionPtr = KaSmartPtr<KaDbRegion>;

#endif
