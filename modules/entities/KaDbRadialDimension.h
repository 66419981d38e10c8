#ifndef KA_DB_RADIAL_DIMENSION_H
#define KA_DB_RADIAL_DIMENSION_H

#include "KaDbDimension.h"

// A radius from the centre (the definition point) to the chord point (15), with a leader length (40).
class KaDbRadialDimension : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDbRadialDimension);

  KaDbRadialDimension();

  KaGePoint3d chordPoint() const;
  void setChordPoint(const KaGePoint3d& value);
  double leaderLength() const;
  void setLeaderLength(double value);

  KA_ENTITY_DECLARE_FILING;
};

using KaDbRadialDimensionPtr = KaSmartPtr<KaDbRadialDimension>;

#endif
