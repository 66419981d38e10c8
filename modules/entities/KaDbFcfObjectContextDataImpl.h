/*
 * Keeps the placement a frame has at one annotation scale and declares the overrides through which
 * DWG context data and the audit reach it.
 */
#ifndef KA_DB_FCF_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_FCF_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbFcfObjectContextData;

// Where a feature control frame sits at one annotation scale.
class KaDbFcfObjectContextDataImpl : public KaDbAnnotScaleObjectContextDataImpl
{
public:
  static KaDbFcfObjectContextDataImpl* getImpl(const KaDbFcfObjectContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;

  KaGePoint3d m_location;
  // A new record starts along X, not at zero, which setDirection refuses.
  KaGeVector3d m_direction{1.0, 0.0, 0.0};
};

#endif
