#ifndef KA_DB_3DSOLID_H
#define KA_DB_3DSOLID_H

#include "KaDbEntityFilingDecl.h"
#include "KaDbModelerGeometry.h"

class KaDb3dSolidImpl;

// A solid of the modeler, with the history object of its making from 2007.
class KaDb3dSolid : public KaDbModelerGeometry
{
public:
  KA_DECLARE_MEMBERS(KaDb3dSolid);
  using ImplType = KaDb3dSolidImpl;

  KaDb3dSolid();

  KaDbObjectId historyId() const;

  KA_ENTITY_DECLARE_FILING;
};

using KaDb3dSolidPtr = KaSmartPtr<KaDb3dSolid>;

#endif
