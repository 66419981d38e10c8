#include "KaGiEdgeStyleImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGiEdgeStyleImpl, KaGiEdgeStyle, {
  KaSmartPtr<KaGiEdgeStyleImpl> p = KaRxObjectImpl<KaGiEdgeStyleImpl>::createObject();
  return KaRxObjectPtr(p.get());
});

KaGiEdgeStyleImpl::KaGiEdgeStyleImpl()
    : m_edgeColor(KaCmEntityColor::kForeground), m_silhouetteColor(KaCmEntityColor::kForeground),
      m_intersectionColor(KaCmEntityColor::kForeground), m_obscuredColor(KaCmEntityColor::kNone)
{
}

void KaGiEdgeStyleImpl::setEdgeStyleFlag(KaUInt32 bits, bool on)
{
  m_edgeStyles = on ? (m_edgeStyles | bits) : (m_edgeStyles & ~bits);
}

void KaGiEdgeStyleImpl::setEdgeModifierFlag(KaUInt32 bits, bool on)
{
  m_edgeModifiers = on ? (m_edgeModifiers | bits) : (m_edgeModifiers & ~bits);
}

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
  m_overhangAmount = other.m_overhangAmount;
  m_jitterAmount = other.m_jitterAmount;
  m_silhouetteWidth = other.m_silhouetteWidth;
  m_haloGap = other.m_haloGap;
  m_isolines = other.m_isolines;
  m_hidePrecision = other.m_hidePrecision;
  m_edgeModel = other.m_edgeModel;
  m_edgeStyles = other.m_edgeStyles;
  m_obscuredLinetype = other.m_obscuredLinetype;
  m_intersectionLinetype = other.m_intersectionLinetype;
  m_creaseAngle = other.m_creaseAngle;
  m_edgeModifiers = other.m_edgeModifiers;
  m_opacityLevel = other.m_opacityLevel;
  m_edgeWidth = other.m_edgeWidth;
  m_edgeColor = other.m_edgeColor;
  m_silhouetteColor = other.m_silhouetteColor;
  m_intersectionColor = other.m_intersectionColor;
  m_obscuredColor = other.m_obscuredColor;
  m_edgeStyleApply = other.m_edgeStyleApply;
  m_wiggleAmount = other.m_wiggleAmount;
}
