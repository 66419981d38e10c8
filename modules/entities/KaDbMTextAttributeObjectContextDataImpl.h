#ifndef KA_DB_MTEXT_ATTRIBUTE_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_MTEXT_ATTRIBUTE_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbMTextObjectContextData.h"
#include "KaDbTextObjectContextDataImpl.h"

class KaDbMTextAttributeObjectContextData;

// An attribute's placement at one annotation scale and, when it is multiline, its MTEXT part's
// (an object of its own that is never in a database).
class KaDbMTextAttributeObjectContextDataImpl : public KaDbTextObjectContextDataImpl
{
public:
  static KaDbMTextAttributeObjectContextDataImpl* getImpl(const KaDbMTextAttributeObjectContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;

  KaDbMTextObjectContextDataPtr m_pMText;
};

#endif
