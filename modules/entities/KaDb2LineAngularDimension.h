#ifndef KA_DB_2_LINE_ANGULAR_DIMENSION_H
#define KA_DB_2_LINE_ANGULAR_DIMENSION_H

#include "KaDbDimension.h"

// An angle between two lines: the first from 13 to 14, the second from 15 to the definition point; the arc through 16 (a point of the plane).
class KaDb2LineAngularDimension : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDb2LineAngularDimension);

  KaDb2LineAngularDimension();

  KaGePoint3d xLine1Start() const;
  void setXLine1Start(const KaGePoint3d& value);
  KaGePoint3d xLine1End() const;
  void setXLine1End(const KaGePoint3d& value);
  KaGePoint3d xLine2Start() const;
  void setXLine2Start(const KaGePoint3d& value);
  KaGePoint3d arcPoint() const;
  void setArcPoint(const KaGePoint3d& value);

  KA_ENTITY_DECLARE_FILING;
};

using KaDb2LineAngularDimensionPtr = KaSmartPtr<KaDb2LineAngularDimension>;

#endif
