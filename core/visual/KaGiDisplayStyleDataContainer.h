#ifndef KA_GI_DISPLAY_STYLE_DATA_CONTAINER_H
#define KA_GI_DISPLAY_STYLE_DATA_CONTAINER_H

#include "KaGiDisplayStyleImpl.h"

class KaGiVisualStyle;

// The display part of a free-standing visual style: it keeps no values, every accessor reads or writes
// the owner's property (with operation 1).
class KA_EXPORT KaGiDisplayStyleDataContainer : public KaGiDisplayStyleImpl
{
public:
  void setBase(KaGiVisualStyle* pOwner) { m_pOwner = pOwner; }

  void setDisplaySettings(KaUInt32 settings) override;
  void setDisplaySettingsFlag(KaUInt32 bits, bool on) override;
  KaUInt32 displaySettings() const override;
  bool isDisplaySettingsFlagSet(KaUInt32 bits) const override;
  void setBrightness(double brightness) override;
  double brightness() const override;
  void setShadowType(int type) override;
  int shadowType() const override;

private:
  KaGiVisualStyle* m_pOwner = nullptr;
};

#endif
