#ifndef KA_DB_ARC_DIMENSION_IMPL_H
#define KA_DB_ARC_DIMENSION_IMPL_H

#include "KaDbDimensionKindImpl.h"

class KaDbArcDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbArcDimension> says (KaDbArcDimension.cpp).
// Group 70 gives it the three-point angular kind.
class KaDbArcDimensionImpl : public KaDbDimensionKindImpl<KaDbArcDimension, KaDbArcDimensionImpl, 5>
{
public:
  const wchar_t* dxfName() const override { return L"ARC_DIMENSION"; }
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;
  double computeMeasurement() const override;

  KaGePoint3d m_xLine1{};
  KaGePoint3d m_xLine2{};
  KaGePoint3d m_center{};
  KaInt16 m_isPartial = 0;
  double m_arcStart = 0.0;
  double m_arcEnd = 0.0;
  KaInt16 m_hasLeader = 0;
  KaGePoint3d m_leader1{};
  KaGePoint3d m_leader2{};
  // Set by the save conversion for R12 and older.
  bool m_r12Form = false;
};

#endif
