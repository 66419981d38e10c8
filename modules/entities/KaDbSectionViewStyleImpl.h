#ifndef KA_DB_SECTIONVIEWSTYLE_IMPL_H
#define KA_DB_SECTIONVIEWSTYLE_IMPL_H

#include "KaDbLaidOutObjectImpl.h"

class KaDbSectionViewStyle;

// The record of a ACDBSECTIONVIEWSTYLE, filed as KaDbClassDescription<KaDbSectionViewStyle> says (KaDbSectionViewStyle.cpp).
class KaDbSectionViewStyleImpl : public KaDbLaidOutObjectImpl
{
public:
  KaDbSectionViewStyleImpl();
  static KaDbSectionViewStyleImpl* getImpl(const KaDbSectionViewStyle* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
