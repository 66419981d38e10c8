#ifndef KA_DB_3_POINT_ANGULAR_DIMENSION_IMPL_H
#define KA_DB_3_POINT_ANGULAR_DIMENSION_IMPL_H

#include "KaDbDimensionImpl.h"

class KaDb3PointAngularDimension;

// The record of the kind, filed as KaDbClassDescription<KaDb3PointAngularDimension> says (KaDb3PointAngularDimension.cpp).
class KaDb3PointAngularDimensionImpl : public KaDbDimensionImpl
{
public:
  static KaDb3PointAngularDimensionImpl* getImpl(const KaDb3PointAngularDimension* pObject);

  int kind() const override { return 5; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  bool dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode) override;
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;

  KaGePoint3d m_xLine1{};
  KaGePoint3d m_xLine2{};
  KaGePoint3d m_center{};
  KaDbDxfReadState m_kindRead;
};

#endif
