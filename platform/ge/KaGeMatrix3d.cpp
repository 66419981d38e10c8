/*
 * Implements the 4x4 transform: products, determinant, inverse, and the building of translations,
 * scalings and rotations. The translation sits in the fourth column, as column vectors require.
 * Both inverse overloads and isSingular rest on one Gauss-Jordan routine, so they agree on what
 * counts as singular for a given tolerance. The setters overwrite the whole matrix and return it,
 * which lets the static factories build a temporary and hand it back.
 */
#include "KaGeMatrix3d.h"
#include "KaGeContext.h"
#include "KaError.h"

#include <cmath>
#include <utility>

const KaGeMatrix3d KaGeMatrix3d::kIdentity;

KaGeMatrix3d::KaGeMatrix3d()
{
  setToIdentity();
}

KaGeMatrix3d& KaGeMatrix3d::setToIdentity()
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      entry[r][c] = r == c ? 1.0 : 0.0;
  return *this;
}

// The product is collected in a separate matrix, so postMultBy and preMultBy can assign it over an
// operand, even when a matrix is multiplied by itself.
KaGeMatrix3d KaGeMatrix3d::operator*(const KaGeMatrix3d& m) const
{
  KaGeMatrix3d res;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
    {
      double s = 0.0;
      for (int k = 0; k < 4; ++k)
        s += entry[r][k] * m.entry[k][c];
      res.entry[r][c] = s;
    }
  return res;
}

KaGeMatrix3d& KaGeMatrix3d::postMultBy(const KaGeMatrix3d& m)
{
  return *this = *this * m;
}

KaGeMatrix3d& KaGeMatrix3d::preMultBy(const KaGeMatrix3d& m)
{
  return *this = m * *this;
}

// Reduces the copy to upper triangular form and multiplies the pivots. Only an exactly zero pivot
// column gives 0 early; no tolerance is applied, unlike in isSingular.
double KaGeMatrix3d::det() const
{
  // Elimination on a copy; cheaper and no less exact than cofactor expansion.
  double a[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      a[r][c] = entry[r][c];
  double d = 1.0;
  for (int col = 0; col < 4; ++col)
  {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
        pivot = r;
    if (a[pivot][col] == 0.0)
      return 0.0;
    if (pivot != col)
    {
      std::swap(a[pivot], a[col]);
      // Exchanging two rows flips the sign of the determinant.
      d = -d;
    }
    d *= a[col][col];
    for (int r = col + 1; r < 4; ++r)
    {
      double f = a[r][col] / a[col][col];
      for (int c = col; c < 4; ++c)
        a[r][c] -= f * a[col][c];
    }
  }
  return d;
}

bool KaGeMatrix3d::isSingular(const KaGeTol& tol) const
{
  KaGeMatrix3d unused;
  return !inverse(unused, tol.equalVector());
}

bool KaGeMatrix3d::inverse(KaGeMatrix3d& result, double tol) const
{
  // Gauss-Jordan with partial pivoting on [A | I].
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
    {
      a[r][c] = entry[r][c];
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col)
  {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
        pivot = r;
    // The limit is absolute, not relative to the size of the entries: with tol 1e-10, a uniform
    // scaling by 1e-11 counts as singular.
    if (std::fabs(a[pivot][col]) <= tol)
      return false;
    if (pivot != col)
      std::swap(a[pivot], a[col]);
    double inv = 1.0 / a[col][col];
    for (int c = 0; c < 8; ++c)
      a[col][c] *= inv;
    for (int r = 0; r < 4; ++r)
    {
      if (r == col || a[r][col] == 0.0)
        continue;
      double f = a[r][col];
      for (int c = 0; c < 8; ++c)
        a[r][c] -= f * a[col][c];
    }
  }
  // The result is written only after success and from the working copy, so it may be the very
  // matrix being inverted.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      result.entry[r][c] = a[r][c + 4];
  return true;
}

// The error callback runs before the throw, so a host hears of the failure even if a caller
// catches the exception.
KaGeMatrix3d KaGeMatrix3d::inverse(const KaGeTol& tol) const
{
  KaGeMatrix3d res;
  if (!inverse(res, tol.equalVector()))
  {
    if (KaGeContext::gErrorFunc)
      KaGeContext::gErrorFunc("singular matrix has no inverse");
    throw KaError(eInvalidInput, KaString(L"singular matrix has no inverse"));
  }
  return res;
}

KaGeMatrix3d KaGeMatrix3d::transpose() const
{
  KaGeMatrix3d res;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      res.entry[r][c] = entry[c][r];
  return res;
}

KaGeMatrix3d& KaGeMatrix3d::setToTranslation(const KaGeVector3d& v)
{
  setToIdentity();
  entry[0][3] = v.x;
  entry[1][3] = v.y;
  entry[2][3] = v.z;
  return *this;
}

KaGeMatrix3d& KaGeMatrix3d::setToScaling(double scale, const KaGePoint3d& center)
{
  setToIdentity();
  for (int i = 0; i < 3; ++i)
  {
    entry[i][i] = scale;
    // This offset keeps the centre in place: with centre 10 and scale 2 it is -10, and 10 maps to
    // 2 * 10 - 10 = 10.
    entry[i][3] = center[i] * (1.0 - scale);
  }
  return *this;
}

// Fills the upper 3x3 block by the axis-angle formula, which holds only for a unit axis; hence the
// normalising first. An axis of zero length has no direction and throws before the matrix is
// changed.
KaGeMatrix3d& KaGeMatrix3d::setToRotation(double angle, const KaGeVector3d& axis, const KaGePoint3d& center)
{
  KaGeVector3d u = axis.normal();
  if (u.isZeroLength())
    throw KaError(eInvalidInput, KaString(L"rotation axis of zero length"));
  double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  setToIdentity();
  entry[0][0] = t * u.x * u.x + c;
  entry[0][1] = t * u.x * u.y - s * u.z;
  entry[0][2] = t * u.x * u.z + s * u.y;
  entry[1][0] = t * u.x * u.y + s * u.z;
  entry[1][1] = t * u.y * u.y + c;
  entry[1][2] = t * u.y * u.z - s * u.x;
  entry[2][0] = t * u.x * u.z - s * u.y;
  entry[2][1] = t * u.y * u.z + s * u.x;
  entry[2][2] = t * u.z * u.z + c;
  // Keep the centre fixed: translation = center - R * center.
  for (int r = 0; r < 3; ++r)
    entry[r][3] = center[r] - (entry[r][0] * center.x + entry[r][1] * center.y + entry[r][2] * center.z);
  return *this;
}

KaGeMatrix3d KaGeMatrix3d::translation(const KaGeVector3d& v)
{
  return KaGeMatrix3d().setToTranslation(v);
}

KaGeMatrix3d KaGeMatrix3d::scaling(double scale, const KaGePoint3d& center)
{
  return KaGeMatrix3d().setToScaling(scale, center);
}

KaGeMatrix3d KaGeMatrix3d::rotation(double angle, const KaGeVector3d& axis, const KaGePoint3d& center)
{
  return KaGeMatrix3d().setToRotation(angle, axis, center);
}

bool KaGeMatrix3d::isEqualTo(const KaGeMatrix3d& m, const KaGeTol& tol) const
{
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector())
        return false;
  return true;
}
