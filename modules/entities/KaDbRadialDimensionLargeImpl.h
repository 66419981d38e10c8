#ifndef KA_DB_RADIAL_DIMENSION_LARGE_IMPL_H
#define KA_DB_RADIAL_DIMENSION_LARGE_IMPL_H

#include "KaDbDimensionKindImpl.h"

class KaDbRadialDimensionLarge;

// The record of the kind, filed as KaDbClassDescription<KaDbRadialDimensionLarge> says
// (KaDbRadialDimensionLarge.cpp). Group 70 gives it 9 (the radial kind with bit 8); R12 the radial kind.
class KaDbRadialDimensionLargeImpl
    : public KaDbDimensionKindImpl<KaDbRadialDimensionLarge, KaDbRadialDimensionLargeImpl, 9>
{
public:
  const wchar_t* dxfName() const override { return L"LARGE_RADIAL_DIMENSION"; }
  int r12Kind() const override { return 4; }
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;
  double computeMeasurement() const override { return m_defPoint.distanceTo(m_chordPoint); }

  KaGePoint3d m_overrideCenter{};
  KaGePoint3d m_jogPoint{};
  KaGePoint3d m_chordPoint{};
  double m_leaderLength = 0.0;
  // Set by the save conversion for R12 and older.
  bool m_r12Form = false;
};

#endif
