#ifndef KA_DB_BODY_H
#define KA_DB_BODY_H

#include "KaDbModelerGeometry.h"

// A body of the modeler (sheets and wires that are no solid), filed as every modeler entity is.
class KaDbBody : public KaDbModelerGeometry
{
public:
  KA_DECLARE_MEMBERS(KaDbBody);

  KaDbBody();
};

using KaDbBodyPtr = KaSmartPtr<KaDbBody>;

#endif
