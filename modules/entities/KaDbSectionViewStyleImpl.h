#ifndef KA_DB_SECTIONVIEWSTYLE_IMPL_H
#define KA_DB_SECTIONVIEWSTYLE_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbViewStyleLayout.h"

class KaDbSectionViewStyle;

// The record of a ACDBSECTIONVIEWSTYLE, filed as KaDbClassDescription<KaDbSectionViewStyle> says (KaDbSectionViewStyle.cpp).
class KaDbSectionViewStyleImpl : public KaDbObjectImpl
{
public:
  static KaDbSectionViewStyleImpl* getImpl(const KaDbSectionViewStyle* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbViewStyleLayout::Values m_base;
  KaDbViewStyleLayout::Values m_own;
  KaDbDxfReadState m_read;
};

#endif
