/*
 * Maps the face values onto properties 0 to 6 of the owning style. setBase() supplies that owner
 * and ties the mono colour to it; without an owner, writes do nothing and the number and flag
 * reads give zero or false. Opacity and specular amount are switched on by bits in property 3, the
 * mono colour by the colour mode in property 2.
 */
#include "KaGiFaceStyleDataContainer.h"
#include "KaGiVisualStyle.h"

void KaGiFaceStyleDataContainer::setBase(KaGiVisualStyle* pOwner)
{
  m_pOwner = pOwner;
  // Both monoColor() getters return this adapter, so it has to follow each change of owner.
  m_mono.bind(pOwner, 6);
}

void KaGiFaceStyleDataContainer::setInt(int id, KaInt32 value)
{
  if (m_pOwner)
    m_pOwner->setTrait(id, value, 1);
}

KaInt32 KaGiFaceStyleDataContainer::getInt(int id) const
{
  return m_pOwner ? m_pOwner->trait(id).asInt() : 0;
}

void KaGiFaceStyleDataContainer::setFaceModifierFlag(KaUInt32 bits, bool on)
{
  if (m_pOwner)
    m_pOwner->setTraitFlag(3, bits, on);
}

bool KaGiFaceStyleDataContainer::isFaceModifierFlagSet(KaUInt32 bits) const
{
  return m_pOwner && m_pOwner->traitFlag(3, bits);
}

void KaGiFaceStyleDataContainer::setOpacityLevel(double level, bool enable)
{
  if (!m_pOwner)
    return;
  m_pOwner->setTrait(4, level, 1);
  // False leaves the bit as it was, so an opacity already switched on stays on.
  if (enable)
    setFaceModifierFlag(kOpacity, true);
}

double KaGiFaceStyleDataContainer::opacityLevel() const
{
  return m_pOwner ? m_pOwner->trait(4).asDouble() : 0.0;
}

void KaGiFaceStyleDataContainer::setSpecularAmount(double amount, bool enable)
{
  if (!m_pOwner)
    return;
  m_pOwner->setTrait(5, amount, 1);
  if (enable)
    setFaceModifierFlag(kSpecular, true);
}

double KaGiFaceStyleDataContainer::specularAmount() const
{
  return m_pOwner ? m_pOwner->trait(5).asDouble() : 0.0;
}

void KaGiFaceStyleDataContainer::setMonoColor(const KaCmColorBase& color, bool enable)
{
  if (!m_pOwner)
    return;
  KaCmEntityColor value;
  value.setColor(color.color());
  m_pOwner->setTrait(6, value, 1);
  // Replaces the previous colour mode instead of adding a bit, so the earlier mode is lost.
  if (enable)
    setFaceColorMode(kMono);
}
