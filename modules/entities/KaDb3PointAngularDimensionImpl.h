/*
 * Holds the three points this kind adds to the shared dimension record, with the hooks that list,
 * move, audit and measure them.
 */
#ifndef KA_DB_3_POINT_ANGULAR_DIMENSION_IMPL_H
#define KA_DB_3_POINT_ANGULAR_DIMENSION_IMPL_H

#include "KaDbDimensionKindImpl.h"

class KaDb3PointAngularDimension;

// The record of the kind, filed as KaDbClassDescription<KaDb3PointAngularDimension> says (KaDb3PointAngularDimension.cpp).
class KaDb3PointAngularDimensionImpl : public KaDbDimensionKindImpl<KaDb3PointAngularDimension, KaDb3PointAngularDimensionImpl, 5>
{
public:
  // Not marked override like its neighbours: the base takes this class as a template argument and
  // can call it directly.
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;
  double computeMeasurement() const override;

  KaGePoint3d m_xLine1{};
  KaGePoint3d m_xLine2{};
  KaGePoint3d m_center{};
};

#endif
