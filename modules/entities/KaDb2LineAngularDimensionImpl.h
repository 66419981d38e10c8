#ifndef KA_DB_2_LINE_ANGULAR_DIMENSION_IMPL_H
#define KA_DB_2_LINE_ANGULAR_DIMENSION_IMPL_H

#include "KaDbDimensionImpl.h"

class KaDb2LineAngularDimension;

// The record of the kind, filed as KaDbClassDescription<KaDb2LineAngularDimension> says (KaDb2LineAngularDimension.cpp).
class KaDb2LineAngularDimensionImpl : public KaDbDimensionImpl
{
public:
  static KaDb2LineAngularDimensionImpl* getImpl(const KaDb2LineAngularDimension* pObject);

  int kind() const override { return 2; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  bool dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode) override;
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;

  KaGePoint3d m_xLine1Start{};
  KaGePoint3d m_xLine1End{};
  KaGePoint3d m_xLine2Start{};
  KaGePoint3d m_arcPoint{};
  KaDbDxfReadState m_kindRead;
};

#endif
