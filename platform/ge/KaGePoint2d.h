#ifndef KA_GE_POINT2D_H
#define KA_GE_POINT2D_H

#include "KaGeContext.h"

// A position in the plane (drawing limits, hatch origins and the like).
class KA_EXPORT KaGePoint2d
{
public:
  static const KaGePoint2d kOrigin;

  constexpr KaGePoint2d() = default;
  constexpr KaGePoint2d(double xx, double yy) : x(xx), y(yy) {}

  KaGePoint2d& set(double xx, double yy)
  {
    x = xx;
    y = yy;
    return *this;
  }

  double distanceTo(const KaGePoint2d& p) const;

  // Within the tolerance's point distance; operator== uses the global tolerance.
  bool isEqualTo(const KaGePoint2d& p, const KaGeTol& tol = KaGeContext::gTol) const;
  bool operator==(const KaGePoint2d& p) const { return isEqualTo(p); }

  double operator[](int i) const { return i == 0 ? x : y; }
  double& operator[](int i) { return i == 0 ? x : y; }

  double x = 0.0;
  double y = 0.0;
};

#endif
