/*
 * Keeps three display values in fields behind virtual accessors, so that a derived part can store
 * them elsewhere.
 */
#ifndef KA_GI_DISPLAY_STYLE_IMPL_H
#define KA_GI_DISPLAY_STYLE_IMPL_H

#include "KaGiDisplayStyle.h"
#include "KaRxMembers.h"

// The display part of a visual style: plain values, no checks.
class KA_EXPORT KaGiDisplayStyleImpl : public KaGiDisplayStyle
{
public:
  KA_DECLARE_MEMBERS(KaGiDisplayStyleImpl);

  virtual void setDisplaySettings(KaUInt32 settings) { m_displaySettings = settings; }
  // Leaves the other bits alone: settings 1 with bits 4 switched on give 5, and switched off again
  // give 1.
  virtual void setDisplaySettingsFlag(KaUInt32 bits, bool on);
  virtual KaUInt32 displaySettings() const { return m_displaySettings; }
  // One matching bit is enough: settings 1 tested with 3 give true.
  virtual bool isDisplaySettingsFlagSet(KaUInt32 bits) const { return (m_displaySettings & bits) != 0; }
  virtual void setBrightness(double brightness) { m_brightness = brightness; }
  virtual double brightness() const { return m_brightness; }
  virtual void setShadowType(int type) { m_shadowType = type; }
  virtual int shadowType() const { return m_shadowType; }

  // Every value of another display part.
  void set(const KaGiDisplayStyleImpl& other);

private:
  KaUInt32 m_displaySettings = 1;
  int m_shadowType = 0;
  double m_brightness = 0.0;
};

#endif
