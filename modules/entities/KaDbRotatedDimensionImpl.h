#ifndef KA_DB_ROTATED_DIMENSION_IMPL_H
#define KA_DB_ROTATED_DIMENSION_IMPL_H

#include "KaDbDimensionImpl.h"

class KaDbRotatedDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbRotatedDimension> says (KaDbRotatedDimension.cpp).
class KaDbRotatedDimensionImpl : public KaDbDimensionImpl
{
public:
  static KaDbRotatedDimensionImpl* getImpl(const KaDbRotatedDimension* pObject);

  int kind() const override { return 0; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  bool dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode) override;
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;

  KaGePoint3d m_xLine1{};
  KaGePoint3d m_xLine2{};
  double m_rotation{};
  double m_oblique{};
  KaDbDxfReadState m_kindRead;
};

#endif
