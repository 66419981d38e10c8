#ifndef KA_GE_VECTOR3D_H
#define KA_GE_VECTOR3D_H

#include "KaGeContext.h"

class KaGeMatrix3d;

// A direction and length in space; transforms ignore the translation part of a matrix.
class KA_EXPORT KaGeVector3d
{
public:
  static const KaGeVector3d kIdentity; // the zero vector
  static const KaGeVector3d kXAxis;
  static const KaGeVector3d kYAxis;
  static const KaGeVector3d kZAxis;

  constexpr KaGeVector3d() = default;
  constexpr KaGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

  KaGeVector3d operator+(const KaGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  KaGeVector3d operator-(const KaGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  KaGeVector3d operator-() const { return {-x, -y, -z}; }
  KaGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  KaGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
  KaGeVector3d& operator+=(const KaGeVector3d& v);
  KaGeVector3d& operator-=(const KaGeVector3d& v);
  KaGeVector3d& operator*=(double s);
  friend KaGeVector3d operator*(double s, const KaGeVector3d& v) { return v * s; }

  double dotProduct(const KaGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  KaGeVector3d crossProduct(const KaGeVector3d& v) const;
  double length() const;
  double lengthSqrd() const { return dotProduct(*this); }
  bool isZeroLength(const KaGeTol& tol = KaGeContext::gTol) const;
  // The unit vector of the same direction; a zero-length vector stays as it is.
  KaGeVector3d normal(const KaGeTol& tol = KaGeContext::gTol) const;
  KaGeVector3d& normalize(const KaGeTol& tol = KaGeContext::gTol);
  // Perpendicular when the cosine of the angle between the unit vectors is within the vector tolerance
  // of 0; a zero-length vector is perpendicular to none.
  bool isPerpendicularTo(const KaGeVector3d& v, const KaGeTol& tol = KaGeContext::gTol) const;
  // A unit vector perpendicular to this one: the arbitrary-axis choice (world Y or Z crossed with it).
  KaGeVector3d perpVector() const;
  // The angle from this vector to v, 0..2pi, turning counter-clockwise about reference.
  double angleTo(const KaGeVector3d& v, const KaGeVector3d& reference) const;

  KaGeVector3d& transformBy(const KaGeMatrix3d& m);

  bool isEqualTo(const KaGeVector3d& v, const KaGeTol& tol = KaGeContext::gTol) const;
  bool operator==(const KaGeVector3d& v) const { return isEqualTo(v); }

  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

KA_EXPORT KaGeVector3d operator*(const KaGeMatrix3d& m, const KaGeVector3d& v);

#endif
