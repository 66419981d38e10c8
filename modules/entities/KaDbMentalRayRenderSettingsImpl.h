#ifndef KA_DB_MENTAL_RAY_RENDER_SETTINGS_IMPL_H
#define KA_DB_MENTAL_RAY_RENDER_SETTINGS_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbViewStyleLayout.h"

class KaDbMentalRayRenderSettings;

// The record of a MENTALRAYRENDERSETTINGS, filed as KaDbClassDescription<KaDbMentalRayRenderSettings> says (KaDbMentalRayRenderSettings.cpp).
class KaDbMentalRayRenderSettingsImpl : public KaDbObjectImpl
{
public:
  static KaDbMentalRayRenderSettingsImpl* getImpl(const KaDbMentalRayRenderSettings* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbViewStyleLayout::Values m_base;
  KaDbViewStyleLayout::Values m_own;
  KaDbDxfReadState m_read;
};

#endif
