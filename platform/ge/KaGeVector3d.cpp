/*
 * Does the arithmetic, tolerance tests and matrix product of space vectors. Normalizing underlies
 * both normal() and perpVector(), so the vector tolerance decides in all three when a vector is
 * too short to have a direction.
 */
#include "KaGeVector3d.h"
#include "KaGeMatrix3d.h"

#include <cmath>

const KaGeVector3d KaGeVector3d::kIdentity(0.0, 0.0, 0.0);
const KaGeVector3d KaGeVector3d::kXAxis(1.0, 0.0, 0.0);
const KaGeVector3d KaGeVector3d::kYAxis(0.0, 1.0, 0.0);
const KaGeVector3d KaGeVector3d::kZAxis(0.0, 0.0, 1.0);

KaGeVector3d& KaGeVector3d::operator+=(const KaGeVector3d& v)
{
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

KaGeVector3d& KaGeVector3d::operator-=(const KaGeVector3d& v)
{
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

KaGeVector3d& KaGeVector3d::operator*=(double s)
{
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

KaGeVector3d KaGeVector3d::crossProduct(const KaGeVector3d& v) const
{
  return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
}

double KaGeVector3d::length() const
{
  return std::sqrt(lengthSqrd());
}

bool KaGeVector3d::isZeroLength(const KaGeTol& tol) const
{
  return length() <= tol.equalVector();
}

KaGeVector3d KaGeVector3d::normal(const KaGeTol& tol) const
{
  KaGeVector3d v(*this);
  return v.normalize(tol);
}

KaGeVector3d& KaGeVector3d::normalize(const KaGeTol& tol)
{
  double len = length();
  // A vector no longer than the tolerance is left unscaled, so callers cannot take a unit result
  // for granted.
  if (len > tol.equalVector())
    *this *= 1.0 / len;
  return *this;
}

bool KaGeVector3d::isPerpendicularTo(const KaGeVector3d& v, const KaGeTol& tol) const
{
  const double a = length();
  const double b = v.length();
  if (a <= tol.equalVector() || b <= tol.equalVector())
    return false;
  return std::fabs(dotProduct(v) / (a * b)) <= tol.equalVector();
}

KaGeVector3d KaGeVector3d::perpVector() const
{
  // The arbitrary-axis rule: near the world Z axis the world Y axis is crossed, elsewhere world Z.
  const KaGeVector3d n = normal();
  // For n = (0, 0, 1) this gives Y x Z = (1, 0, 0), where crossing world Z would give zero. A
  // zero-length vector also picks Y and comes back as zero.
  const KaGeVector3d& axis = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? kYAxis : kZAxis;
  return axis.crossProduct(n).normal();
}

double KaGeVector3d::angleTo(const KaGeVector3d& v, const KaGeVector3d& reference) const
{
  // Both arguments carry the same factor, the product of the two lengths, so no unit vectors are
  // needed. The result is 0 to pi, without a sense of turn.
  const double angle = std::atan2(crossProduct(v).length(), dotProduct(v));
  // A cross product against the reference means a clockwise turn: from X to -Y about Z, pi/2
  // becomes 3pi/2.
  if (crossProduct(v).dotProduct(reference) < 0.0)
    return 2.0 * 3.14159265358979323846 - angle;
  return angle;
}

KaGeVector3d& KaGeVector3d::transformBy(const KaGeMatrix3d& m)
{
  *this = m * *this;
  return *this;
}

bool KaGeVector3d::isEqualTo(const KaGeVector3d& v, const KaGeTol& tol) const
{
  return (*this - v).length() <= tol.equalVector();
}

KaGeVector3d operator*(const KaGeMatrix3d& m, const KaGeVector3d& v)
{
  return {m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z,
          m(1, 0) * v.x + m(1, 1) * v.y + m(1, 2) * v.z,
          m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z};
}
