#ifndef KA_DB_RAPID_RT_RENDER_SETTINGS_IMPL_H
#define KA_DB_RAPID_RT_RENDER_SETTINGS_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaDbViewStyleLayout.h"

class KaDbRapidRTRenderSettings;

// The record of a RAPIDRTRENDERSETTINGS, filed as KaDbClassDescription<KaDbRapidRTRenderSettings> says (KaDbRapidRTRenderSettings.cpp).
class KaDbRapidRTRenderSettingsImpl : public KaDbObjectImpl
{
public:
  static KaDbRapidRTRenderSettingsImpl* getImpl(const KaDbRapidRTRenderSettings* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbViewStyleLayout::Values m_base;
  KaDbViewStyleLayout::Values m_own;
  KaDbDxfReadState m_read;
};

#endif
