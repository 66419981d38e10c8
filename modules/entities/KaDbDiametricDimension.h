#ifndef KA_DB_DIAMETRIC_DIMENSION_H
#define KA_DB_DIAMETRIC_DIMENSION_H

#include "KaDbDimension.h"

// A diameter from the chord point (15) to the far chord point (the definition point), with a leader length (40).
class KaDbDiametricDimension : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDbDiametricDimension);

  KaDbDiametricDimension();

  KaGePoint3d chordPoint() const;
  void setChordPoint(const KaGePoint3d& value);
  double leaderLength() const;
  void setLeaderLength(double value);

  KA_ENTITY_DECLARE_FILING;
};

using KaDbDiametricDimensionPtr = KaSmartPtr<KaDbDiametricDimension>;

#endif
