#ifndef KA_GE_PLANE_H
#define KA_GE_PLANE_H

#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// An unbounded plane through a point, with a unit normal; the XY plane until set.
class KA_EXPORT KaGePlane
{
public:
  KaGePlane() = default;
  // KaError 5 (invalid input) for a zero or unfinite normal.
  KaGePlane(const KaGePoint3d& point, const KaGeVector3d& normal);

  const KaGePoint3d& pointOnPlane() const { return m_point; }
  const KaGeVector3d& normal() const { return m_normal; }
  // As the constructor; the plane is unchanged when refused.
  KaGePlane& set(const KaGePoint3d& point, const KaGeVector3d& normal);
  // Signed: positive on the side the normal points to.
  double signedDistanceTo(const KaGePoint3d& point) const;
  bool isOn(const KaGePoint3d& point, double tol = 1e-10) const;

private:
  KaGePoint3d m_point;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
};

#endif
