/*
 * Registers the plain display part as a runtime class and implements its bit setter and its copy.
 */
#include "KaGiDisplayStyleImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGiDisplayStyleImpl, KaGiDisplayStyle, {
  KaSmartPtr<KaGiDisplayStyleImpl> p = KaRxObjectImpl<KaGiDisplayStyleImpl>::createObject();
  return KaRxObjectPtr(p.get());
});

void KaGiDisplayStyleImpl::setDisplaySettingsFlag(KaUInt32 bits, bool on)
{
  m_displaySettings = on ? (m_displaySettings | bits) : (m_displaySettings & ~bits);
}

void KaGiDisplayStyleImpl::set(const KaGiDisplayStyleImpl& other)
{
  // Virtual accessors serve both sides, so either part may keep its values in an owner's
  // properties.
  setDisplaySettings(other.displaySettings());
  setShadowType(other.shadowType());
  setBrightness(other.brightness());
}
