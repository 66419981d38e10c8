/*
 * Holds the values behind the raster image settings, starting from the same defaults as the step
 * table in KaDbRasterVariables.cpp.
 */
#ifndef KA_DB_RASTER_VARIABLES_IMPL_H
#define KA_DB_RASTER_VARIABLES_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbRasterVariables;

// The record of the raster image settings, filed as KaDbClassDescription<KaDbRasterVariables> says.
class KaDbRasterVariablesImpl : public KaDbObjectImpl
{
public:
  static KaDbRasterVariablesImpl* getImpl(const KaDbRasterVariables* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_classVersion = 0;
  // From -1 to 3; audit puts any other value back to 1.
  KaInt16 m_frameMode = 1;
  KaInt16 m_quality = 1;
  KaInt16 m_units = 0;
};

#endif
