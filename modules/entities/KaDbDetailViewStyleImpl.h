#ifndef KA_DB_DETAILVIEWSTYLE_IMPL_H
#define KA_DB_DETAILVIEWSTYLE_IMPL_H

#include "KaDbLaidOutObjectImpl.h"

class KaDbDetailViewStyle;

// The record of a ACDBDETAILVIEWSTYLE, filed as KaDbClassDescription<KaDbDetailViewStyle> says (KaDbDetailViewStyle.cpp).
class KaDbDetailViewStyleImpl : public KaDbLaidOutObjectImpl
{
public:
  KaDbDetailViewStyleImpl();
  static KaDbDetailViewStyleImpl* getImpl(const KaDbDetailViewStyle* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
