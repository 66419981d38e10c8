/*
 * Declares the record behind the mental ray render settings; its field storage comes from the
 * laid-out base, and it adds construction with the right layouts, typed access and DXF group
 * reading.
 */
#ifndef KA_DB_MENTAL_RAY_RENDER_SETTINGS_IMPL_H
#define KA_DB_MENTAL_RAY_RENDER_SETTINGS_IMPL_H

#include "KaDbLaidOutObjectImpl.h"

class KaDbMentalRayRenderSettings;

// The record of a MENTALRAYRENDERSETTINGS, filed as KaDbClassDescription<KaDbMentalRayRenderSettings> says (KaDbMentalRayRenderSettings.cpp).
class KaDbMentalRayRenderSettingsImpl : public KaDbLaidOutObjectImpl
{
public:
  KaDbMentalRayRenderSettingsImpl();
  static KaDbMentalRayRenderSettingsImpl* getImpl(const KaDbMentalRayRenderSettings* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
};

#endif
