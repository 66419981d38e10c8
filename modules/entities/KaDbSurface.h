#ifndef KA_DB_SURFACE_H
#define KA_DB_SURFACE_H

#include "KaDbEntityFilingDecl.h"
#include "KaDbModelerGeometry.h"
#include "KaResBuf.h"

class KaDbSurfaceImpl;

// A surface of the modeler (SURFACE): its modeler data and the number of isolines drawn along u and v; its
// kinds add the groups of how they were made (profiles, paths, angles, matrices), kept in file order as
// read. The DWG file form of surfaces (binary modeler data of 2007
// on) waits: a DWG file's surface stays carried.
class KaDbSurface : public KaDbModelerGeometry
{
public:
  KA_DECLARE_MEMBERS(KaDbSurface);
  using ImplType = KaDbSurfaceImpl;

  KaDbSurface();

  KaInt16 uIsolineDensity() const;
  KaInt16 vIsolineDensity() const;
  // Refused (invalid input) when negative.
  KaResult setUIsolineDensity(KaInt16 count);
  KaResult setVIsolineDensity(KaInt16 count);
  // The groups of its kind as a chain (a plain SURFACE has none) (a copy); null when it has none.
  KaResBufPtr kindData() const;
  // Not applicable to a plain SURFACE; refused (invalid input) for a marker, an entity-name code or extended data (codes 0, 100, 1000 on).
  KaResult setKindData(const KaResBuf* pChain);

  KA_ENTITY_DECLARE_FILING;

protected:
  explicit KaDbSurface(KaDbSurfaceImpl* pImpl);
};

using KaDbSurfacePtr = KaSmartPtr<KaDbSurface>;

#endif
