#ifndef KA_DB_ATTRIBUTE_IMPL_H
#define KA_DB_ATTRIBUTE_IMPL_H

#include "KaDbAttributeTextImpl.h"

class KaDbAttribute;

// The record of an ATTRIB, filed as KaDbClassDescription<KaDbAttribute> says (KaDbAttribute.cpp).
class KaDbAttributeImpl : public KaDbAttributeTextImpl
{
public:
  static KaDbAttributeImpl* getImpl(const KaDbAttribute* pObject);

  const wchar_t* auditName() const override { return L"ATTRIB"; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
