#ifndef KA_DB_RADIAL_DIMENSION_LARGE_H
#define KA_DB_RADIAL_DIMENSION_LARGE_H

#include "KaDbDimension.h"

// A jogged radius for a centre off the drawing: the true centre is the definition point, the line starts
// at the override centre (13), jogs at the jog point (14) and ends at the chord point (15); 40 the leader
// length. Files of 2000 on hold it as LARGE_RADIAL_DIMENSION; R12 gets a radial DIMENSION of its centre,
// chord point and block, the jog named as left out.
class KaDbRadialDimensionLarge : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDbRadialDimensionLarge);

  KaDbRadialDimensionLarge();

  KaGePoint3d center() const;
  void setCenter(const KaGePoint3d& value);
  KaGePoint3d chordPoint() const;
  void setChordPoint(const KaGePoint3d& value);
  KaGePoint3d overrideCenter() const;
  void setOverrideCenter(const KaGePoint3d& value);
  KaGePoint3d jogPoint() const;
  void setJogPoint(const KaGePoint3d& value);
  double leaderLength() const;
  void setLeaderLength(double value);

  KaRxClass* saveAsClass(KaRxClass* pClass) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;

  KA_ENTITY_DECLARE_FILING;
};

using KaDbRadialDimensionLargePtr = KaSmartPtr<KaDbRadialDimensionLarge>;

#endif
