#ifndef KA_DB_RADIAL_DIMENSION_IMPL_H
#define KA_DB_RADIAL_DIMENSION_IMPL_H

#include "KaDbDimensionImpl.h"

class KaDbRadialDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbRadialDimension> says (KaDbRadialDimension.cpp).
class KaDbRadialDimensionImpl : public KaDbDimensionImpl
{
public:
  static KaDbRadialDimensionImpl* getImpl(const KaDbRadialDimension* pObject);

  int kind() const override { return 4; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  bool dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode) override;
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;

  KaGePoint3d m_chordPoint{};
  double m_leaderLength{};
  KaDbDxfReadState m_kindRead;
};

#endif
