/*
 * Stores the parameters of a marble texture and reports its kind; no pixels are computed here.
 * Maps share textures by pointer, so a setter called on a shared one changes what each of those
 * maps shows.
 */
#ifndef KA_GI_MARBLE_TEXTURE_H
#define KA_GI_MARBLE_TEXTURE_H

#include "KaGiMaterialColor.h"
#include "KaGiProceduralTexture.h"

// Marble: a stone and a vein colour and two real parameters (vein spacing, vein width).
class KaGiMarbleTexture : public KaGiProceduralTexture
{
public:
  Type type() const override { return kMarble; }
  const KaGiMaterialColor& stoneColor() const { return m_stoneColor; }
  void setStoneColor(const KaGiMaterialColor& color) { m_stoneColor = color; }
  const KaGiMaterialColor& veinColor() const { return m_veinColor; }
  void setVeinColor(const KaGiMaterialColor& color) { m_veinColor = color; }
  double veinSpacing() const { return m_veinSpacing; }
  void setVeinSpacing(double value) { m_veinSpacing = value; }
  double veinWidth() const { return m_veinWidth; }
  void setVeinWidth(double value) { m_veinWidth = value; }

  bool isEqualTo(const KaGiMaterialTexture& other) const override
  {
    // The pointer cast gives null for another kind of texture, so the answer is then false instead
    // of an exception. Spacing and width must match exactly, without tolerance.
    const auto* p = dynamic_cast<const KaGiMarbleTexture*>(&other);
    return p && m_stoneColor == p->m_stoneColor && m_veinColor == p->m_veinColor && m_veinSpacing == p->m_veinSpacing &&
           m_veinWidth == p->m_veinWidth;
  }

private:
  KaGiMaterialColor m_stoneColor;
  KaGiMaterialColor m_veinColor;
  double m_veinSpacing = 0.0;
  double m_veinWidth = 0.0;
};

#endif
