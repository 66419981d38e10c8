#ifndef KA_DB_ALIGNED_DIMENSION_H
#define KA_DB_ALIGNED_DIMENSION_H

#include "KaDbDimension.h"

// A linear dimension along the line of its two extension line origins (13, 14), the dimension line through the definition point; an oblique angle (52). A rotation (50) some files give is kept as read.
class KaDbAlignedDimension : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDbAlignedDimension);

  KaDbAlignedDimension();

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

using KaDbAlignedDimensionPtr = KaSmartPtr<KaDbAlignedDimension>;

#endif
