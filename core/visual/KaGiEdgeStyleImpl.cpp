/*
 * Implements the edge setters that do more than store one value, and the copy between parts. Bit
 * setters change only the bits they are given. Setters with an enabling flag store their value and
 * may then switch on a modifier bit, which they never switch off. The copy runs through the
 * virtual accessors, so either side may keep its values elsewhere.
 */
#include "KaGiEdgeStyleImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGiEdgeStyleImpl, KaGiEdgeStyle, {
  KaSmartPtr<KaGiEdgeStyleImpl> p = KaRxObjectImpl<KaGiEdgeStyleImpl>::createObject();
  return KaRxObjectPtr(p.get());
});

// The colours start here, with only the obscured one set to none; the other defaults stand at the
// fields.
KaGiEdgeStyleImpl::KaGiEdgeStyleImpl()
    : m_edgeColor(KaCmEntityColor::kForeground), m_silhouetteColor(KaCmEntityColor::kForeground),
      m_intersectionColor(KaCmEntityColor::kForeground), m_obscuredColor(KaCmEntityColor::kNone)
{
}

void KaGiEdgeStyleImpl::setEdgeStyleFlag(KaUInt32 bits, bool on)
{
  // Styles 4 with bits 3 switched on give 7; switching bits 4 off then leaves 3.
  m_edgeStyles = on ? (m_edgeStyles | bits) : (m_edgeStyles & ~bits);
}

void KaGiEdgeStyleImpl::setEdgeModifierFlag(KaUInt32 bits, bool on)
{
  m_edgeModifiers = on ? (m_edgeModifiers | bits) : (m_edgeModifiers & ~bits);
}

// Takes the field by reference so that the integer setters share one rule for the modifier bit.
void KaGiEdgeStyleImpl::setValueAndFlag(int& field, int value, KaUInt32 bit, bool enable)
{
  field = value;
  if (enable)
    setEdgeModifierFlag(bit, true);
}

void KaGiEdgeStyleImpl::setEdgeColor(const KaCmColorBase& color, bool enable)
{
  m_edgeColor = color;
  if (enable)
    setEdgeModifierFlag(kColor, true);
}

void KaGiEdgeStyleImpl::setOpacityLevel(double level, bool enable)
{
  m_opacityLevel = level;
  if (enable)
    setEdgeModifierFlag(kOpacity, true);
}

void KaGiEdgeStyleImpl::setEdgeWidth(int width, bool enable)
{
  setValueAndFlag(m_edgeWidth, width, kWidth, enable);
}

void KaGiEdgeStyleImpl::setOverhangAmount(int amount, bool enable)
{
  setValueAndFlag(m_overhangAmount, amount, kOverhang, enable);
}

void KaGiEdgeStyleImpl::setJitterAmount(int amount, bool enable)
{
  setValueAndFlag(m_jitterAmount, amount, kJitter, enable);
}

void KaGiEdgeStyleImpl::setWiggleAmount(int amount, bool enable)
{
  setValueAndFlag(m_wiggleAmount, amount, kWiggle, enable);
}

void KaGiEdgeStyleImpl::setHaloGap(int gap, bool enable)
{
  setValueAndFlag(m_haloGap, gap, kHaloGap, enable);
}

void KaGiEdgeStyleImpl::set(const KaGiEdgeStyleImpl& other)
{
  // False here and below keeps the copied values from switching on modifiers of their own.
  setOverhangAmount(other.overhangAmount(), false);
  setJitterAmount(other.jitterAmount(), false);
  setSilhouetteWidth(other.silhouetteWidth());
  setHaloGap(other.haloGap(), false);
  setIsolines(other.isolines());
  setHidePrecision(other.hidePrecision());
  setEdgeModel(other.edgeModel());
  setEdgeStyles(other.edgeStyles());
  setObscuredLinetype(other.obscuredLinetype());
  setIntersectionLinetype(other.intersectionLinetype());
  setCreaseAngle(other.creaseAngle());
  setOpacityLevel(other.opacityLevel(), false);
  setEdgeWidth(other.edgeWidth(), false);
  setEdgeColor(other.edgeColor(), false);
  setSilhouetteColor(other.silhouetteColor());
  setIntersectionColor(other.intersectionColor());
  setObscuredColor(other.obscuredColor());
  setEdgeStyleApply(other.edgeStyleApply());
  setWiggleAmount(other.wiggleAmount(), false);
  // Replaces the whole mask: with 4 here and 8 in the other part the result is 8, not 12.
  setEdgeModifiers(other.edgeModifiers());
}
