/*
 * Carries out colour changes by reading the style's stored colour, editing that copy and storing
 * it back. Without a bound style, reads give a default colour and stores do nothing.
 */
#include "KaCmColorBaseAdapt.h"
#include "KaGiVisualStyle.h"

void KaCmColorBaseAdapt::bind(KaGiVisualStyle* pStyle, int id)
{
  m_pStyle = pStyle;
  m_id = id;
}

KaCmEntityColor KaCmColorBaseAdapt::value() const
{
  return m_pStyle ? m_pStyle->trait(m_id).asColor() : KaCmEntityColor();
}

// The property keeps its operation.
void KaCmColorBaseAdapt::store(const KaCmEntityColor& color)
{
  if (m_pStyle)
    m_pStyle->setTrait(m_id, color, m_pStyle->operation(m_id));
}

void KaCmColorBaseAdapt::setColorMethod(KaCmEntityColor::ColorMethod method)
{
  KaCmEntityColor c = value();
  c.setColorMethod(method);
  store(c);
}

void KaCmColorBaseAdapt::setColor(KaUInt32 rgbm)
{
  // A full replacement starts from a fresh colour; setRed, setGreen and setBlue start from value()
  // because the other two components must survive.
  KaCmEntityColor c;
  c.setColor(rgbm);
  store(c);
}

void KaCmColorBaseAdapt::setRGB(KaUInt8 red, KaUInt8 green, KaUInt8 blue)
{
  store(KaCmEntityColor(red, green, blue));
}

void KaCmColorBaseAdapt::setRed(KaUInt8 red)
{
  KaCmEntityColor c = value();
  c.setRed(red);
  store(c);
}

void KaCmColorBaseAdapt::setGreen(KaUInt8 green)
{
  KaCmEntityColor c = value();
  c.setGreen(green);
  store(c);
}

void KaCmColorBaseAdapt::setBlue(KaUInt8 blue)
{
  KaCmEntityColor c = value();
  c.setBlue(blue);
  store(c);
}

void KaCmColorBaseAdapt::setColorIndex(KaUInt16 index)
{
  KaCmEntityColor c;
  c.setColorIndex(static_cast<KaInt16>(index));
  store(c);
}
