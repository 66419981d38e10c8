/*
 * Declares the implementation object behind a KaDbRapidRTRenderSettings: it adds no data members
 * to KaDbLaidOutObjectImpl, just a constructor, a typed getImpl and an override that receives DXF
 * groups.
 */
#ifndef KA_DB_RAPID_RT_RENDER_SETTINGS_IMPL_H
#define KA_DB_RAPID_RT_RENDER_SETTINGS_IMPL_H

#include "KaDbLaidOutObjectImpl.h"

class KaDbRapidRTRenderSettings;

// The record of a RAPIDRTRENDERSETTINGS, filed as KaDbClassDescription<KaDbRapidRTRenderSettings> says (KaDbRapidRTRenderSettings.cpp).
class KaDbRapidRTRenderSettingsImpl : public KaDbLaidOutObjectImpl
{
public:
  KaDbRapidRTRenderSettingsImpl();
  static KaDbRapidRTRenderSettingsImpl* getImpl(const KaDbRapidRTRenderSettings* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
