/*
 * Adds the feature point and the leader's end to the dimension record, and overrides the hooks
 * through which the shared dimension code collects, transforms, audits and measures.
 */
#ifndef KA_DB_ORDINATE_DIMENSION_IMPL_H
#define KA_DB_ORDINATE_DIMENSION_IMPL_H

#include "KaDbDimensionKindImpl.h"

class KaDbOrdinateDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbOrdinateDimension> says (KaDbOrdinateDimension.cpp).
class KaDbOrdinateDimensionImpl : public KaDbDimensionKindImpl<KaDbOrdinateDimension, KaDbOrdinateDimensionImpl, 6>
{
public:
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;
  double computeMeasurement() const override;

  // Both points are transformed directly by the entity's matrix, without going through the plane's
  // coordinates.
  KaGePoint3d m_definingPoint{};
  KaGePoint3d m_leaderEnd{};
};

#endif
