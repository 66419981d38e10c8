#ifndef KA_GE_MATRIX3D_H
#define KA_GE_MATRIX3D_H

#include "KaGePoint3d.h"

// A 4x4 transform acting on column vectors: p' = M * p, so a * b applies b first.
class KA_EXPORT KaGeMatrix3d
{
public:
  static const KaGeMatrix3d kIdentity;

  KaGeMatrix3d(); // identity

  KaGeMatrix3d& setToIdentity();
  bool isIdentity(const KaGeTol& tol = KaGeContext::gTol) const { return isEqualTo(kIdentity, tol); }

  double operator()(int row, int col) const { return entry[row][col]; }
  double& operator()(int row, int col) { return entry[row][col]; }

  KaGeMatrix3d operator*(const KaGeMatrix3d& m) const;
  KaGeMatrix3d& operator*=(const KaGeMatrix3d& m) { return postMultBy(m); }
  // this = this * m
  KaGeMatrix3d& postMultBy(const KaGeMatrix3d& m);
  // this = m * this
  KaGeMatrix3d& preMultBy(const KaGeMatrix3d& m);

  double det() const;
  bool isSingular(const KaGeTol& tol = KaGeContext::gTol) const;
  // Throws KaError eInvalidInput for a singular matrix.
  KaGeMatrix3d inverse(const KaGeTol& tol = KaGeContext::gTol) const;
  // False, leaving the result untouched, for a singular matrix.
  bool inverse(KaGeMatrix3d& result, double tol) const;
  KaGeMatrix3d& invert() { return *this = inverse(); }
  KaGeMatrix3d transpose() const;

  KaGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
  KaGeMatrix3d& setToTranslation(const KaGeVector3d& v);
  KaGeMatrix3d& setToScaling(double scale, const KaGePoint3d& center = KaGePoint3d::kOrigin);
  // Right-handed rotation by angle (radians) about an axis through center.
  KaGeMatrix3d& setToRotation(double angle, const KaGeVector3d& axis,
                              const KaGePoint3d& center = KaGePoint3d::kOrigin);

  static KaGeMatrix3d translation(const KaGeVector3d& v);
  static KaGeMatrix3d scaling(double scale, const KaGePoint3d& center = KaGePoint3d::kOrigin);
  static KaGeMatrix3d rotation(double angle, const KaGeVector3d& axis,
                               const KaGePoint3d& center = KaGePoint3d::kOrigin);

  // Entry by entry within the vector tolerance.
  bool isEqualTo(const KaGeMatrix3d& m, const KaGeTol& tol = KaGeContext::gTol) const;
  bool operator==(const KaGeMatrix3d& m) const { return isEqualTo(m); }

  double entry[4][4];
};

#endif
