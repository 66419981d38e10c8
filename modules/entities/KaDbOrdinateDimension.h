#ifndef KA_DB_ORDINATE_DIMENSION_H
#define KA_DB_ORDINATE_DIMENSION_H

#include "KaDbDimension.h"

// The X or Y (flag 64: X) distance of a point (13) from the origin (the definition point), with its leader to 14.
class KaDbOrdinateDimension : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDbOrdinateDimension);

  KaDbOrdinateDimension();

  KaGePoint3d definingPoint() const;
  void setDefiningPoint(const KaGePoint3d& value);
  KaGePoint3d leaderEndPoint() const;
  void setLeaderEndPoint(const KaGePoint3d& value);
  // Flag 64 of group 70.
  bool isUsingXAxis() const;
  void useXAxis();
  void useYAxis();

  KA_ENTITY_DECLARE_FILING;
};

using KaDbOrdinateDimensionPtr = KaSmartPtr<KaDbOrdinateDimension>;

#endif
