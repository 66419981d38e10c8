#ifndef KA_DB_TEXT_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_TEXT_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaGePoint2d.h"

class KaDbTextObjectContextData;

// Where a text (or attribute) sits at one annotation scale, in its plane's coordinates.
class KaDbTextObjectContextDataImpl : public KaDbAnnotScaleObjectContextDataImpl
{
public:
  static KaDbTextObjectContextDataImpl* getImpl(const KaDbTextObjectContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;

  KaInt16 m_horizontalMode = 0;
  double m_rotation = 0.0;
  KaGePoint2d m_position;
  KaGePoint2d m_alignment;
};

#endif
