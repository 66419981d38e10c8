/*
 * Carries edge values to and from numbered properties of the owning style. The small typed helpers
 * do the work for the one-line accessors of the header, and they cover the time before setBase():
 * writes are dropped, reads give zero or false. Setters with an enabling flag write the value
 * first and then the bit in property 14.
 */
#include "KaGiEdgeStyleDataContainer.h"
#include "KaGiVisualStyle.h"

void KaGiEdgeStyleDataContainer::setBase(KaGiVisualStyle* pOwner)
{
  m_pOwner = pOwner;
  // The order gives each slot its meaning: the header returns m_colors[0] to m_colors[3] as the
  // intersection, obscured, edge and silhouette colour.
  const int ids[] = {9, 10, 15, 20};
  for (int i = 0; i < 4; ++i)
    m_colors[i].bind(pOwner, ids[i]);
}

void KaGiEdgeStyleDataContainer::setInt(int id, KaInt32 value)
{
  if (m_pOwner)
    m_pOwner->setTrait(id, value, 1);
}

KaInt32 KaGiEdgeStyleDataContainer::getInt(int id) const
{
  return m_pOwner ? m_pOwner->trait(id).asInt() : 0;
}

void KaGiEdgeStyleDataContainer::setReal(int id, double value)
{
  if (m_pOwner)
    m_pOwner->setTrait(id, value, 1);
}

double KaGiEdgeStyleDataContainer::getReal(int id) const
{
  return m_pOwner ? m_pOwner->trait(id).asDouble() : 0.0;
}

void KaGiEdgeStyleDataContainer::setFlag(int id, KaUInt32 bits, bool on)
{
  if (m_pOwner)
    m_pOwner->setTraitFlag(id, bits, on);
}

bool KaGiEdgeStyleDataContainer::flag(int id, KaUInt32 bits) const
{
  return m_pOwner && m_pOwner->traitFlag(id, bits);
}

void KaGiEdgeStyleDataContainer::setIntAndFlag(int id, KaInt32 value, KaUInt32 bit, bool enable)
{
  setInt(id, value);
  // With enable false the bit keeps its state; it is not cleared.
  if (enable)
    setEdgeModifierFlag(bit, true);
}

void KaGiEdgeStyleDataContainer::setColorOf(int id, const KaCmColorBase& color)
{
  if (!m_pOwner)
    return;
  KaCmEntityColor value;
  // Only what color() returns reaches the property.
  value.setColor(color.color());
  m_pOwner->setTrait(id, value, 1);
}

void KaGiEdgeStyleDataContainer::setEdgeColor(const KaCmColorBase& color, bool enable)
{
  setColorOf(15, color);
  if (enable)
    setEdgeModifierFlag(kColor, true);
}

void KaGiEdgeStyleDataContainer::setOpacityLevel(double level, bool enable)
{
  setReal(16, level);
  if (enable)
    setEdgeModifierFlag(kOpacity, true);
}

void KaGiEdgeStyleDataContainer::setHidePrecision(bool hidePrecision)
{
  if (m_pOwner)
    m_pOwner->setTrait(24, hidePrecision, 1);
}

bool KaGiEdgeStyleDataContainer::hidePrecision() const
{
  return m_pOwner && m_pOwner->trait(24).asBoolean();
}
