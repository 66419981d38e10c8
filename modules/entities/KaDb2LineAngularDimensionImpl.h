/*
 * Record of the angular dimension: its four defining points and the hooks through which the
 * dimension code files, transforms, audits and measures them.
 */
#ifndef KA_DB_2_LINE_ANGULAR_DIMENSION_IMPL_H
#define KA_DB_2_LINE_ANGULAR_DIMENSION_IMPL_H

#include "KaDbDimensionKindImpl.h"

class KaDb2LineAngularDimension;

// The record of the kind, filed as KaDbClassDescription<KaDb2LineAngularDimension> says (KaDb2LineAngularDimension.cpp).
class KaDb2LineAngularDimensionImpl : public KaDbDimensionKindImpl<KaDb2LineAngularDimension, KaDb2LineAngularDimensionImpl, 2>
{
public:
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;
  double computeMeasurement() const override;

  // World coordinates, as are the next two points; the second line ends at the inherited
  // m_defPoint.
  KaGePoint3d m_xLine1Start{};
  KaGePoint3d m_xLine1End{};
  KaGePoint3d m_xLine2Start{};
  // Coordinates of the plane of m_normal, so a change of normal moves it in the world.
  KaGePoint3d m_arcPoint{};
};

#endif
