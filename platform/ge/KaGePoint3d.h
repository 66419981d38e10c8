/*
 * Keeps positions apart from vectors by type: point minus point gives a vector, point plus or
 * minus vector gives a point, and two points cannot be added.
 */
#ifndef KA_GE_POINT3D_H
#define KA_GE_POINT3D_H

#include "KaGeVector3d.h"

// A position in space; transforms apply the whole matrix, translation included.
class KA_EXPORT KaGePoint3d
{
public:
  static const KaGePoint3d kOrigin;

  constexpr KaGePoint3d() = default;
  constexpr KaGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  KaGePoint3d operator+(const KaGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  KaGePoint3d operator-(const KaGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  KaGeVector3d operator-(const KaGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  KaGePoint3d& operator+=(const KaGeVector3d& v);
  KaGePoint3d& operator-=(const KaGeVector3d& v);

  KaGeVector3d asVector() const { return {x, y, z}; }
  double distanceTo(const KaGePoint3d& p) const { return (*this - p).length(); }

  KaGePoint3d& transformBy(const KaGeMatrix3d& m);

  bool isEqualTo(const KaGePoint3d& p, const KaGeTol& tol = KaGeContext::gTol) const;
  // Not transitive: with a point tolerance of 1e-10, points at 0, 0.8e-10 and 1.6e-10 on one axis
  // equal their neighbours, but the first does not equal the last.
  bool operator==(const KaGePoint3d& p) const { return isEqualTo(p); }

  // An index other than 0 or 1 means z.
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

KA_EXPORT KaGePoint3d operator*(const KaGeMatrix3d& m, const KaGePoint3d& p);

#endif
