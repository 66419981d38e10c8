/*
 * Keeps the associativity bits beside the point references they count; the filing functions of
 * KaDbDimAssoc.cpp work on these fields directly.
 */
#ifndef KA_DB_DIM_ASSOC_IMPL_H
#define KA_DB_DIM_ASSOC_IMPL_H

#include "KaDbDimAssoc.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

// The record of a dimension association, filed as KaDbClassDescription<KaDbDimAssoc> says.
class KaDbDimAssocImpl : public KaDbObjectImpl
{
public:
  static KaDbDimAssocImpl* getImpl(const KaDbDimAssoc* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbObjectId m_dimension;
  KaInt32 m_associativity = 0;
  // Nonzero means on. DXF reading keeps the number as given, DWG files reduce it to 0 or 1.
  KaInt16 m_transSpace = 0;
  KaInt16 m_rotatedType = 0;
  std::vector<KaDbDimAssoc::PointRef> m_refs;
};

#endif
