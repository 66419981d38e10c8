/*
 * Sets a face part's values; a setter called with its enabling flag also turns on the modifier bit
 * or the colour mode that belongs to the value.
 */
#include "KaGiFaceStyleImpl.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGiFaceStyleImpl, KaGiFaceStyle, {
  KaSmartPtr<KaGiFaceStyleImpl> p = KaRxObjectImpl<KaGiFaceStyleImpl>::createObject();
  return KaRxObjectPtr(p.get());
});

KaGiFaceStyleImpl::KaGiFaceStyleImpl()
{
  m_monoColor.setRGB(255, 255, 255);
}

void KaGiFaceStyleImpl::setFaceModifierFlag(KaUInt32 bits, bool on)
{
  m_faceModifiers = on ? (m_faceModifiers | bits) : (m_faceModifiers & ~bits);
}

void KaGiFaceStyleImpl::setOpacityLevel(double level, bool enable)
{
  m_opacityLevel = level;
  // False leaves the bit as it is; it does not clear it.
  if (enable)
    setFaceModifierFlag(kOpacity, true);
}

void KaGiFaceStyleImpl::setSpecularAmount(double amount, bool enable)
{
  m_specularAmount = amount;
  if (enable)
    setFaceModifierFlag(kSpecular, true);
}

void KaGiFaceStyleImpl::setMonoColor(const KaCmColorBase& color, bool enable)
{
  m_monoColor = color;
  if (enable)
    setFaceColorMode(kMono);
}

void KaGiFaceStyleImpl::set(const KaGiFaceStyleImpl& other)
{
  setLightingModel(other.lightingModel());
  setLightingQuality(other.lightingQuality());
  setFaceColorMode(other.faceColorMode());
  // False keeps these three setters from touching modifiers or colour mode: true would, for one,
  // replace the mode copied above with kMono.
  setOpacityLevel(other.opacityLevel(), false);
  setSpecularAmount(other.specularAmount(), false);
  setMonoColor(other.monoColor(), false);
  setFaceModifiers(other.faceModifiers());
}
