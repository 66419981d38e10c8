#ifndef KA_DB_RENDERSETTINGS_H
#define KA_DB_RENDERSETTINGS_H

#include "KaDbLaidOutObject.h"

// Render settings of a renderer (mental ray, RapidRT): their common section is version, name, switches,
// preview image, description and display index. The plot settings know them by this class's name.
class KaDbRenderSettings : public KaDbLaidOutObject
{
public:
  KA_DECLARE_MEMBERS(KaDbRenderSettings);

protected:
  explicit KaDbRenderSettings(KaDbLaidOutObjectImpl* pImpl);
};

using KaDbRenderSettingsPtr = KaSmartPtr<KaDbRenderSettings>;

#endif
