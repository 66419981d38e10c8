/*
 * Turns display accessors into reads and writes of the owning style: property 25 for the settings,
 * 26 for brightness, 27 for the shadow type. setBase() has to supply the owner first. Until then
 * writes are dropped and reads give zero or false.
 */
#include "KaGiDisplayStyleDataContainer.h"
#include "KaGiVisualStyle.h"

void KaGiDisplayStyleDataContainer::setDisplaySettings(KaUInt32 settings)
{
  if (m_pOwner)
    m_pOwner->setTrait(25, static_cast<KaInt32>(settings), 1);
}

void KaGiDisplayStyleDataContainer::setDisplaySettingsFlag(KaUInt32 bits, bool on)
{
  if (m_pOwner)
    m_pOwner->setTraitFlag(25, bits, on);
}

KaUInt32 KaGiDisplayStyleDataContainer::displaySettings() const
{
  // The property is read as a signed integer; the cast undoes the one in setDisplaySettings(), so
  // the top bit survives the round trip.
  return m_pOwner ? static_cast<KaUInt32>(m_pOwner->trait(25).asInt()) : 0;
}

bool KaGiDisplayStyleDataContainer::isDisplaySettingsFlagSet(KaUInt32 bits) const
{
  return m_pOwner && m_pOwner->traitFlag(25, bits);
}

void KaGiDisplayStyleDataContainer::setBrightness(double brightness)
{
  if (m_pOwner)
    m_pOwner->setTrait(26, brightness, 1);
}

double KaGiDisplayStyleDataContainer::brightness() const
{
  return m_pOwner ? m_pOwner->trait(26).asDouble() : 0.0;
}

void KaGiDisplayStyleDataContainer::setShadowType(int type)
{
  if (m_pOwner)
    m_pOwner->setTrait(27, static_cast<KaInt32>(type), 1);
}

int KaGiDisplayStyleDataContainer::shadowType() const
{
  return m_pOwner ? m_pOwner->trait(27).asInt() : 0;
}
