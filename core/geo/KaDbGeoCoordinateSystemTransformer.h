/*
 * Declares an abstract transformer bound to one source and one target system, together with static
 * calls that name both systems each time. An object from create can be kept and reused for many
 * points, while the static calls keep nothing between conversions.
 */
#ifndef KA_DB_GEO_COORDINATE_SYSTEM_TRANSFORMER_H
#define KA_DB_GEO_COORDINATE_SYSTEM_TRANSFORMER_H

#include "KaArray.h"
#include "KaGePoint3d.h"
#include "KaRxMembers.h"
#include "KaString.h"

// Converts points from one coordinate system of the geographic module to another.
class KA_EXPORT KaDbGeoCoordinateSystemTransformer : public KaRxObject
{
public:
  KA_DECLARE_MEMBERS(KaDbGeoCoordinateSystemTransformer);

  virtual KaResult getSourceCoordinateSystemId(KaString& id) const = 0;
  virtual KaResult getTargetCoordinateSystemId(KaString& id) const = 0;
  virtual KaResult transformPoint(const KaGePoint3d& in, KaGePoint3d& out) const = 0;
  virtual KaResult transformPoints(const KaArray<KaGePoint3d>& in, KaArray<KaGePoint3d>& out) const = 0;

  // Through the module's extension: 420 ("Null Ptr") without it, out arguments untouched.
  static KaResult transformPoint(const KaString& source, const KaString& target, const KaGePoint3d& in,
                                 KaGePoint3d& out);
  static KaResult transformPoints(const KaString& source, const KaString& target, const KaArray<KaGePoint3d>& in,
                                  KaArray<KaGePoint3d>& out);
  // Callers test both the result code and isNull on the pointer before using it, since success
  // alone is not taken as proof of an object.
  static KaResult create(const KaString& source, const KaString& target,
                         KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& pTransformer);
};

#endif
