#ifndef KA_GE_NURB_CURVE3D_H
#define KA_GE_NURB_CURVE3D_H

#include "KaGeExtents3d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaGeMatrix3d;

// A (rational) B-spline curve in space: degree, knots, control points and optional weights. It is
// defined over [knot[degree], knot[points]], which covers clamped, unclamped and periodic knot vectors.
class KA_EXPORT KaGeNurbCurve3d
{
public:
  KaGeNurbCurve3d() = default;
  // Weights are empty (all 1) or one per control point.
  KaGeNurbCurve3d(int degree, std::vector<double> knots, std::vector<KaGePoint3d> points,
                  std::vector<double> weights = {});

  // The cubic (or lower, for fewer points) curve through the fit points with chord-length parameters
  // and averaged knots; the tangents, when not zero, fix the directions at the ends. Invalid for fewer
  // than two distinct points; beyond 1500 points the chain of straight pieces through them.
  static KaGeNurbCurve3d interpolate(const std::vector<KaGePoint3d>& fitPoints,
                                     const KaGeVector3d& startTangent = KaGeVector3d(),
                                     const KaGeVector3d& endTangent = KaGeVector3d(), int degree = 3);

  // Degree at least 1, at least degree + 1 points, knots = points + degree + 1 and non-decreasing, a
  // non-empty domain, finite numbers, positive weights.
  bool isValid() const;
  int degree() const { return m_degree; }
  const std::vector<double>& knots() const { return m_knots; }
  const std::vector<KaGePoint3d>& controlPoints() const { return m_points; }
  const std::vector<double>& weights() const { return m_weights; }
  bool isRational() const;
  double startParam() const;
  double endParam() const;

  // The point at a parameter of the domain (clamped to it); the origin for an invalid curve.
  KaGePoint3d evalPoint(double param) const;
  // Points of the curve from start to end such that no point of the curve lies further than tol from
  // the chord between two neighbours (at most maxPoints; fewer when the curve needs fewer).
  std::vector<KaGePoint3d> sample(double tol, int maxPoints = 20000) const;
  // The box of the curve: its points sampled within a millionth of its control hull's size.
  KaGeExtents3d extents() const;
  // Control points move with the matrix; a rational curve keeps its weights (projective images of
  // affine matrices are the same curve).
  KaGeNurbCurve3d& transformBy(const KaGeMatrix3d& m);
  // True when every control point lies in one plane within tol; normal gets that plane's normal (the
  // world Z axis for a curve on a line or point).
  bool isPlanar(KaGeVector3d& normal, double tol = 1e-9) const;

private:
  int m_degree = 0;
  std::vector<double> m_knots;
  std::vector<KaGePoint3d> m_points;
  std::vector<double> m_weights;
};

#endif
