#ifndef KA_DB_3_POINT_ANGULAR_DIMENSION_H
#define KA_DB_3_POINT_ANGULAR_DIMENSION_H

#include "KaDbDimension.h"

// An angle at the centre (15) between its extension lines to 13 and 14, the arc through the definition point.
class KaDb3PointAngularDimension : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDb3PointAngularDimension);

  KaDb3PointAngularDimension();

  KaGePoint3d xLine1Point() const;
  void setXLine1Point(const KaGePoint3d& value);
  KaGePoint3d xLine2Point() const;
  void setXLine2Point(const KaGePoint3d& value);
  KaGePoint3d centerPoint() const;
  void setCenterPoint(const KaGePoint3d& value);

  KA_ENTITY_DECLARE_FILING;
};

using KaDb3PointAngularDimensionPtr = KaSmartPtr<KaDb3PointAngularDimension>;

#endif
