/*
 * Holds one factor per axis and compares them axis by axis, so each difference may reach the
 * vector tolerance on its own.
 */
#ifndef KA_GE_SCALE3D_H
#define KA_GE_SCALE3D_H

#include "KaGeContext.h"

#include <cmath>

// Scale factors along the three axes; the identity scale is (1, 1, 1).
class KaGeScale3d
{
public:
  constexpr KaGeScale3d() = default;
  // Not explicit, so a plain number converts to a uniform scale: 2.0 becomes (2, 2, 2).
  constexpr KaGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
  constexpr KaGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}

  bool isEqualTo(const KaGeScale3d& s, const KaGeTol& tol = KaGeContext::gTol) const
  {
    return std::fabs(sx - s.sx) <= tol.equalVector() && std::fabs(sy - s.sy) <= tol.equalVector() &&
           std::fabs(sz - s.sz) <= tol.equalVector();
  }
  bool operator==(const KaGeScale3d& s) const { return isEqualTo(s); }
  bool operator!=(const KaGeScale3d& s) const { return !isEqualTo(s); }

  double sx = 1.0;
  double sy = 1.0;
  double sz = 1.0;
};

#endif
