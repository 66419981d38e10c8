#ifndef KA_DB_DETAILVIEWSTYLE_IMPL_H
#define KA_DB_DETAILVIEWSTYLE_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbViewStyleLayout.h"

class KaDbDetailViewStyle;

// The record of a ACDBDETAILVIEWSTYLE, filed as KaDbClassDescription<KaDbDetailViewStyle> says (KaDbDetailViewStyle.cpp).
class KaDbDetailViewStyleImpl : public KaDbObjectImpl
{
public:
  static KaDbDetailViewStyleImpl* getImpl(const KaDbDetailViewStyle* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbViewStyleLayout::Values m_base;
  KaDbViewStyleLayout::Values m_own;
  KaDbDxfReadState m_read;
};

#endif
