/*
 * Declares the interface that the static calls of KaDbGeoCoordinateSystem forward to, with one
 * method for each of them.
 */
#ifndef KA_DB_GEO_COORDINATE_SYSTEM_PE_H
#define KA_DB_GEO_COORDINATE_SYSTEM_PE_H

#include "KaArray.h"
#include "KaGePoint3d.h"
#include "KaRxMembers.h"
#include "KaString.h"

class KaDbGeoCoordinateSystem;
class KaDbGeoCoordinateSystemCategory;

// Attached by the geographic module to the coordinate-system class: makes its systems.
class KA_EXPORT KaDbGeoCoordinateSystemPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoCoordinateSystemPE);

  // Const, as are the overloads below: making systems does not change the extension object through
  // this interface.
  virtual KaResult create(const KaString& text, KaSmartPtr<KaDbGeoCoordinateSystem>& pSystem) const = 0;
  virtual KaResult createAll(const KaGePoint3d& geoPoint, KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all) const = 0;
  // The signature mirrors the static createAll() that takes a category; change both together.
  virtual KaResult createAll(KaArray<KaSmartPtr<KaDbGeoCoordinateSystem>>& all,
                             const KaDbGeoCoordinateSystemCategory* pCategory) const = 0;
};

#endif
