#ifndef KA_DB_NURB_SURFACE_H
#define KA_DB_NURB_SURFACE_H

#include "KaDbEntityFilingDecl.h"
#include "KaDbSurface.h"

class KaDbNurbSurfaceImpl;

// A NURBS surface of the modeler: its kind groups kept as read.
class KaDbNurbSurface : public KaDbSurface
{
public:
  KA_DECLARE_MEMBERS(KaDbNurbSurface);
  using ImplType = KaDbNurbSurfaceImpl;

  KaDbNurbSurface();

  KA_ENTITY_DECLARE_FILING;
};

using KaDbNurbSurfacePtr = KaSmartPtr<KaDbNurbSurface>;

#endif
