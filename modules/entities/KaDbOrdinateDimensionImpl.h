#ifndef KA_DB_ORDINATE_DIMENSION_IMPL_H
#define KA_DB_ORDINATE_DIMENSION_IMPL_H

#include "KaDbDimensionImpl.h"

class KaDbOrdinateDimension;

// The record of the kind, filed as KaDbClassDescription<KaDbOrdinateDimension> says (KaDbOrdinateDimension.cpp).
class KaDbOrdinateDimensionImpl : public KaDbDimensionImpl
{
public:
  static KaDbOrdinateDimensionImpl* getImpl(const KaDbOrdinateDimension* pObject);

  int kind() const override { return 6; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  bool dxfReadKindR12(KaDbDxfFiler* pFiler, int groupCode) override;
  void kindPoints(std::vector<KaGePoint3d>& points) const override;
  void transformKind(const KaGeMatrix3d& xform, const KaGeMatrix3d& ocs, const KaGeMatrix3d& newOcs) override;
  void auditKind(KaDbAuditInfo* pAudit) override;

  KaGePoint3d m_definingPoint{};
  KaGePoint3d m_leaderEnd{};
  KaDbDxfReadState m_kindRead;
};

#endif
