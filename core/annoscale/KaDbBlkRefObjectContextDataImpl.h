#ifndef KA_DB_BLK_REF_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_BLK_REF_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaGePoint3d.h"
#include "KaGeScale3d.h"

class KaDbBlkRefObjectContextData;

// A block reference's placement at one annotation scale.
class KA_EXPORT KaDbBlkRefObjectContextDataImpl : public KaDbAnnotScaleObjectContextDataImpl
{
public:
  static KaDbBlkRefObjectContextDataImpl* getImpl(const KaDbBlkRefObjectContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;

  KaGePoint3d m_position; // in the reference's object coordinate system
  double m_rotation = 0.0;
  KaGeScale3d m_scaleFactors{1.0, 1.0, 1.0};
};

#endif
