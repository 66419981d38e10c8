/*
 * Keeps the settings of a wood texture as plain values and compares them with another texture's.
 * Nothing is generated here, and the setters store numbers without a range check.
 */
#ifndef KA_GI_WOOD_TEXTURE_H
#define KA_GI_WOOD_TEXTURE_H

#include "KaGiMaterialColor.h"
#include "KaGiProceduralTexture.h"

// Wood: two colours and three real parameters (radial noise, axial noise, grain thickness).
class KaGiWoodTexture : public KaGiProceduralTexture
{
public:
  Type type() const override { return kWood; }
  const KaGiMaterialColor& color1() const { return m_color1; }
  void setColor1(const KaGiMaterialColor& color) { m_color1 = color; }
  const KaGiMaterialColor& color2() const { return m_color2; }
  void setColor2(const KaGiMaterialColor& color) { m_color2 = color; }
  double radialNoise() const { return m_radialNoise; }
  void setRadialNoise(double value) { m_radialNoise = value; }
  double axialNoise() const { return m_axialNoise; }
  void setAxialNoise(double value) { m_axialNoise = value; }
  double grainThickness() const { return m_grainThickness; }
  void setGrainThickness(double value) { m_grainThickness = value; }

  bool isEqualTo(const KaGiMaterialTexture& other) const override
  {
    // The argument may be any material texture; one that is not wood makes the cast null, and the
    // answer is false.
    const auto* p = dynamic_cast<const KaGiWoodTexture*>(&other);
    // The null test must stay first, as the rest reads through p. Numbers are compared exactly,
    // without a tolerance.
    return p && m_color1 == p->m_color1 && m_color2 == p->m_color2 && m_radialNoise == p->m_radialNoise &&
           m_axialNoise == p->m_axialNoise && m_grainThickness == p->m_grainThickness;
  }

private:
  KaGiMaterialColor m_color1;
  KaGiMaterialColor m_color2;
  double m_radialNoise = 0.0;
  double m_axialNoise = 0.0;
  double m_grainThickness = 0.0;
};

#endif
