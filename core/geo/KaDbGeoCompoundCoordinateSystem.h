#ifndef KA_DB_GEO_COMPOUND_COORDINATE_SYSTEM_H
#define KA_DB_GEO_COMPOUND_COORDINATE_SYSTEM_H

#include "KaRxMembers.h"
#include "KaString.h"

class KaDbGeoCoordinateSystem;
class KaDbGeoVerticalCoordinateSystem;

// A horizontal system with an optional vertical one; its definition is what a drawing stores.
class KA_EXPORT KaDbGeoCompoundCoordinateSystem : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoCompoundCoordinateSystem);

  virtual KaResult getHorizontalCoordinateSystem(KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem) const = 0;
  virtual KaResult getVerticalCoordinateSystem(KaSmartPtr<KaDbGeoVerticalCoordinateSystem>& pSystem) const = 0;
  virtual KaResult getDefinition(KaString& definition) const = 0;
  virtual KaResult getWktRepresentation(KaString& wkt) const = 0;

  // Through the module's extension: 420 ("Null Ptr") without it, out arguments untouched.
  static KaResult create(const KaString& text, KaSmartPtr<KaDbGeoCompoundCoordinateSystem>& pSystem);
  static KaResult verify(const KaString& horizontal, const KaString& vertical);
};

#endif
