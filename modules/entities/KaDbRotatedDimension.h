#ifndef KA_DB_ROTATED_DIMENSION_H
#define KA_DB_ROTATED_DIMENSION_H

#include "KaDbDimension.h"

// A linear dimension along a direction of its own (group 50): the extension lines from 13 and 14, the dimension line through the definition point; an oblique angle (52) for the extension lines.
class KaDbRotatedDimension : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDbRotatedDimension);

  KaDbRotatedDimension();

  KaGePoint3d xLine1Point() const;
  void setXLine1Point(const KaGePoint3d& value);
  KaGePoint3d xLine2Point() const;
  void setXLine2Point(const KaGePoint3d& value);
  double rotation() const;
  void setRotation(double value);
  double oblique() const;
  void setOblique(double value);

  KA_ENTITY_DECLARE_FILING;
};

using KaDbRotatedDimensionPtr = KaSmartPtr<KaDbRotatedDimension>;

#endif
