/*
 * Gives plane vectors their sum, difference and length, and calls two equal when their difference
 * is short enough.
 */
#ifndef KA_GE_VECTOR2D_H
#define KA_GE_VECTOR2D_H

#include "KaGeContext.h"

#include <cmath>

// A direction and length in the plane.
class KaGeVector2d
{
public:
  constexpr KaGeVector2d() = default;
  constexpr KaGeVector2d(double xx, double yy) : x(xx), y(yy) {}

  KaGeVector2d operator+(const KaGeVector2d& v) const { return {x + v.x, y + v.y}; }
  KaGeVector2d operator-(const KaGeVector2d& v) const { return {x - v.x, y - v.y}; }
  double length() const { return std::hypot(x, y); }

  // The length counts, not each component: at a tolerance of 1e-10 a difference of (8e-11, 8e-11)
  // is about 1.13e-10 long, hence unequal.
  bool isEqualTo(const KaGeVector2d& v, const KaGeTol& tol = KaGeContext::gTol) const
  {
    return (*this - v).length() <= tol.equalVector();
  }
  bool operator==(const KaGeVector2d& v) const { return isEqualTo(v); }
  bool operator!=(const KaGeVector2d& v) const { return !isEqualTo(v); }

  double x = 0.0;
  double y = 0.0;
};

#endif
