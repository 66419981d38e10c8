#ifndef KA_DB_GEO_COORDINATE_SYSTEM_H
#define KA_DB_GEO_COORDINATE_SYSTEM_H

#include "KaArray.h"
#include "KaDbHeaderTypes.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaRxMembers.h"
#include "KaString.h"

class KaDbGeoCoordinateSystemCategory;

// A horizontal coordinate system of the outside geographic module. The operations are those the core
// relies on; the module answers each with a result and the value through the out argument.
class KA_EXPORT KaDbGeoCoordinateSystem : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoCoordinateSystem);

  // Projection codes the core tells apart.
  static constexpr int kProjectionCodeLL = 1;
  // Type that selects the cartesian extents for the design point.
  static constexpr int kTypeProjected = 3;

  virtual KaResult getId(KaString& id) const = 0;
  virtual KaResult getType(int& type) const = 0;
  virtual KaResult getUnit(KaDb::UnitsValue& unit) const = 0;
  // Metres per unit.
  virtual KaResult getUnitScale(double& scale) const = 0;
  virtual KaResult getProjectionCode(int& code) const = 0;
  virtual KaResult getCartesianExtents(KaGePoint2d& minimum, KaGePoint2d& maximum) const = 0;
  // As longitude/latitude.
  virtual KaResult getGeodeticExtents(KaGePoint2d& minimum, KaGePoint2d& maximum) const = 0;
  // The definitions to use after reading, and before writing, a 2010 or older file.
  virtual KaResult upgradeDefinition(KaString& definition) const = 0;
  virtual KaResult downgradeDefinition(KaString& definition) const = 0;

  // Through the module's extension: 420 ("Null Ptr") without it, out arguments untouched.
  static KaResult create(const KaString& text, KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem);
  static KaResult createAll(const KaGePoint3d& geoPoint, KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all);
  static KaResult createAll(KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all,
                            const KaDbGeoCoordinateSystemCategory* pCategory);
};

#endif
