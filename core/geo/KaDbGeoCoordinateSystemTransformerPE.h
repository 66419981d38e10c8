/*
 * Declares the abstract extension behind the transformer's static calls, with the same three
 * operations as const virtuals. The systems are named on each call, so the interface itself holds
 * no state about them.
 */
#ifndef KA_DB_GEO_COORDINATE_SYSTEM_TRANSFORMER_PE_H
#define KA_DB_GEO_COORDINATE_SYSTEM_TRANSFORMER_PE_H

#include "KaArray.h"
#include "KaGePoint3d.h"
#include "KaRxMembers.h"
#include "KaString.h"

// A forward declaration is enough here, because the class appears only inside a reference to a
// smart pointer.
class KaDbGeoCoordinateSystemTransformer;

// Attached by the geographic module to the transformer class: conversions between named systems.
class KA_EXPORT KaDbGeoCoordinateSystemTransformerPE : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoCoordinateSystemTransformerPE);

  virtual KaResult transformPoint(const KaString& source, const KaString& target, const KaGePoint3d& in,
                                  KaGePoint3d& out) const = 0;
  virtual KaResult transformPoints(const KaString& source, const KaString& target, const KaArray<KaGePoint3d>& in,
                                   KaArray<KaGePoint3d>& out) const = 0;
  virtual KaResult create(const KaString& source, const KaString& target,
                          KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& pTransformer) const = 0;
};

#endif
