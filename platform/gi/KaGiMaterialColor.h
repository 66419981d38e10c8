#ifndef KA_GI_MATERIAL_COLOR_H
#define KA_GI_MATERIAL_COLOR_H

#include "KaCmEntityColor.h"

// A colour of a material: a method (0: the object's own colour, 1: this one), a factor and the colour.
class KaGiMaterialColor
{
public:
  enum Method
  {
    kInherit = 0,
    kOverride = 1,
  };

  int method() const { return m_method; }
  void setMethod(int method) { m_method = method; }
  double factor() const { return m_factor; }
  void setFactor(double factor) { m_factor = factor; }
  const KaCmEntityColor& color() const { return m_color; }
  void setColor(const KaCmEntityColor& color) { m_color = color; }

  bool operator==(const KaGiMaterialColor& other) const
  {
    return m_method == other.m_method && m_factor == other.m_factor && m_color == other.m_color;
  }
  bool operator!=(const KaGiMaterialColor& other) const { return !(*this == other); }

private:
  int m_method = kInherit;
  double m_factor = 1.0;
  KaCmEntityColor m_color{KaCmEntityColor::kByColor};
};

#endif
