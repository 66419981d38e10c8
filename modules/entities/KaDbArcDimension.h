#ifndef KA_DB_ARC_DIMENSION_H
#define KA_DB_ARC_DIMENSION_H

#include "KaDbDimension.h"

// The length of an arc: centre (15), the arc's ends (13, 14), its parameters (40, 41) when only part of
// the arc is measured, and an optional leader (16 to 17); the dimension line passes through the definition
// point. Files of 2000 on hold it as ARC_DIMENSION; R12 gets a three-point angular DIMENSION of the same
// points and block, what it cannot hold named.
class KaDbArcDimension : public KaDbDimension
{
public:
  KA_DECLARE_MEMBERS(KaDbArcDimension);

  KaDbArcDimension();

  KaGePoint3d xLine1Point() const;
  void setXLine1Point(const KaGePoint3d& value);
  KaGePoint3d xLine2Point() const;
  void setXLine2Point(const KaGePoint3d& value);
  KaGePoint3d centerPoint() const;
  void setCenterPoint(const KaGePoint3d& value);
  bool isPartial() const;
  void setIsPartial(bool partial);
  double arcStartParam() const;
  void setArcStartParam(double value);
  double arcEndParam() const;
  void setArcEndParam(double value);
  bool hasLeader() const;
  void setHasLeader(bool leader);
  KaGePoint3d leader1Point() const;
  void setLeader1Point(const KaGePoint3d& value);
  KaGePoint3d leader2Point() const;
  void setLeader2Point(const KaGePoint3d& value);

  KaRxClass* saveAsClass(KaRxClass* pClass) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;

  KA_ENTITY_DECLARE_FILING;
};

using KaDbArcDimensionPtr = KaSmartPtr<KaDbArcDimension>;

#endif
