/*
 * Evaluates, samples, bounds and fits B-spline curves, rational when weights are present.
 * evalPoint finds the knot span, computes the basis functions there and blends the degree + 1
 * control points they belong to. sample refines a chain of such points until it follows the curve,
 * and extents boxes that chain. interpolate works the other way: it chooses parameters and knots
 * for the fit points, then solves a linear system for the control points. The constructor checks
 * nothing; evaluation and sampling test isValid themselves and return a default result when it
 * fails.
 */
#include "KaGeNurbCurve3d.h"

#include "KaGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The span index i with knots[i] <= t < knots[i + 1] inside [degree, count - 1].
int spanOf(const std::vector<double>& knots, int degree, int count, double t)
{
  // The last span is closed at its end, so the end parameter has a span too. With degree 2, four
  // points and knots 0 0 0 1 2 2 2, t = 2 gives span 3, and so does t = 1 through the search.
  if (t >= knots[count])
    return count - 1;
  int lo = degree, hi = count;
  while (hi - lo > 1)
  {
    const int mid = (lo + hi) / 2;
    if (t < knots[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

// The degree + 1 basis functions not zero at t in the span (Cox-de Boor, triangular form).
void basis(const std::vector<double>& knots, int span, int degree, double t, std::vector<double>& n)
{
  // Each pass raises the degree by one in place; saved carries the share that passes to the next
  // function. With degree 1, knots 0 0 1 1 and t = 0.25 the result is 0.75 and 0.25.
  n.assign(degree + 1, 0.0);
  std::vector<double> left(degree + 1), right(degree + 1);
  n[0] = 1.0;
  for (int j = 1; j <= degree; ++j)
  {
    left[j] = t - knots[span + 1 - j];
    right[j] = knots[span + j] - t;
    double saved = 0.0;
    for (int r = 0; r < j; ++r)
    {
      const double denom = right[r + 1] + left[j - r];
      // Repeated knots can make the denominator zero; such a term counts as 0.
      const double temp = denom != 0.0 ? n[r] / denom : 0.0;
      n[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    n[j] = saved;
  }
}

bool finite(const KaGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Solves a x = b in place by Gaussian elimination with partial pivoting; false when singular. The matrix
// is banded (no entry further than band from the diagonal), so pivots and fill stay within twice that.
bool solve(std::vector<std::vector<double>>& a, std::vector<KaGePoint3d>& b, int band)
{
  const int n = static_cast<int>(b.size());
  for (int c = 0; c < n; ++c)
  {
    const int last = std::min(n - 1, c + band);
    int pivot = c;
    for (int r = c + 1; r <= last; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
        pivot = r;
    if (std::fabs(a[pivot][c]) < 1e-14)
      return false;
    std::swap(a[pivot], a[c]);
    std::swap(b[pivot], b[c]);
    // Row exchanges can bring in a row reaching up to band columns further right, so elimination
    // must go as far as twice the band.
    const int width = std::min(n - 1, c + 2 * band);
    for (int r = c + 1; r <= last; ++r)
    {
      const double f = a[r][c] / a[c][c];
      if (f == 0.0)
        continue;
      for (int k = c; k <= width; ++k)
        a[r][k] -= f * a[c][k];
      b[r] = b[r] - b[c].asVector() * f;
    }
  }
  // Back substitution from the last row: the entries of b below r already hold solved points, and
  // b ends up as the solution.
  for (int r = n - 1; r >= 0; --r)
  {
    KaGeVector3d sum = b[r].asVector();
    for (int k = r + 1; k <= std::min(n - 1, r + 2 * band); ++k)
      sum = sum - b[k].asVector() * a[r][k];
    sum = sum / a[r][r];
    b[r] = KaGePoint3d(sum.x, sum.y, sum.z);
  }
  return true;
}
} // namespace

KaGeNurbCurve3d::KaGeNurbCurve3d(int degree, std::vector<double> knots, std::vector<KaGePoint3d> points,
                                 std::vector<double> weights)
    : m_degree(degree), m_knots(std::move(knots)), m_points(std::move(points)), m_weights(std::move(weights))
{
}

// Requires knots = points + degree + 1, a non-decreasing finite knot vector, finite points and, if
// given, one positive weight per point. The parameter range must not be empty.
bool KaGeNurbCurve3d::isValid() const
{
  const int count = static_cast<int>(m_points.size());
  if (m_degree < 1 || count < m_degree + 1 || static_cast<int>(m_knots.size()) != count + m_degree + 1)
    return false;
  if (!m_weights.empty() && static_cast<int>(m_weights.size()) != count)
    return false;
  for (std::size_t i = 0; i < m_knots.size(); ++i)
    if (!std::isfinite(m_knots[i]) || (i && m_knots[i] < m_knots[i - 1]))
      return false;
  for (const KaGePoint3d& p : m_points)
    if (!finite(p))
      return false;
  for (double w : m_weights)
    if (!(w > 0.0) || !std::isfinite(w))
      return false;
  return endParam() > startParam();
}

bool KaGeNurbCurve3d::isRational() const
{
  for (double w : m_weights)
    if (w != 1.0)
      return true;
  return false;
}

// The curve is defined from knots[degree] to knots[count], which need not be the first and last
// knots. The bounds test lets this be called on an invalid curve, giving 0.
double KaGeNurbCurve3d::startParam() const
{
  return m_degree >= 0 && m_degree < static_cast<int>(m_knots.size()) ? m_knots[m_degree] : 0.0;
}

double KaGeNurbCurve3d::endParam() const
{
  const std::size_t count = m_points.size();
  return count < m_knots.size() ? m_knots[count] : 0.0;
}

KaGePoint3d KaGeNurbCurve3d::evalPoint(double param) const
{
  if (!isValid())
    return KaGePoint3d();
  const int count = static_cast<int>(m_points.size());
  // Parameters outside the range give the curve's end points; there is no extrapolation.
  const double t = std::clamp(param, startParam(), endParam());
  const int span = spanOf(m_knots, m_degree, count, t);
  std::vector<double> n;
  basis(m_knots, span, m_degree, t, n);
  KaGeVector3d sum;
  double weight = 0.0;
  for (int j = 0; j <= m_degree; ++j)
  {
    const int i = span - m_degree + j;
    const double w = m_weights.empty() ? 1.0 : m_weights[i];
    // Sums weighted points and weights separately; dividing afterwards gives the rational point.
    // Without weights the divisor is the sum of the basis functions, which is 1 up to rounding.
    sum = sum + m_points[i].asVector() * (n[j] * w);
    weight += n[j] * w;
  }
  if (weight != 0.0)
    sum = sum / weight;
  return KaGePoint3d(sum.x, sum.y, sum.z);
}

// Points come out in parameter order, both ends included. Reaching maxPoints only stops further
// halving; the starting pieces still add their end points.
std::vector<KaGePoint3d> KaGeNurbCurve3d::sample(double tol, int maxPoints) const
{
  std::vector<KaGePoint3d> out;
  if (!isValid())
    return out;
  tol = std::max(tol, 1e-12);
  // Start from the distinct knots split a few times per span (a bend inside a span shows between them),
  // then halve each piece until its middle lies within tol of its chord.
  std::vector<double> params;
  const double t0 = startParam(), t1 = endParam();
  for (std::size_t i = m_degree; i + 1 <= m_points.size(); ++i)
  {
    const double a = m_knots[i], b = m_knots[i + 1];
    // Repeated knots form empty spans, which would yield duplicate parameters.
    if (b <= a)
      continue;
    // A cubic span is cut into 6 pieces, so a span from 0 to 3 starts at 0, 0.5, 1 and so on.
    const int parts = 2 * m_degree;
    for (int k = 0; k < parts; ++k)
      params.push_back(a + (b - a) * k / parts);
  }
  params.push_back(t1);
  if (params.front() != t0)
    params.insert(params.begin(), t0);
  struct Piece
  {
    double a, b;
    KaGePoint3d pa, pb;
    int depth;
  };
  out.push_back(evalPoint(params.front()));
  for (std::size_t i = 1; i < params.size(); ++i)
  {
    std::vector<Piece> stack{{params[i - 1], params[i], out.back(), evalPoint(params[i]), 0}};
    while (!stack.empty())
    {
      Piece p = stack.back();
      stack.pop_back();
      const double mid = 0.5 * (p.a + p.b);
      const KaGePoint3d pm = evalPoint(mid);
      const KaGeVector3d chord = p.pb - p.pa;
      const double len = chord.length();
      const KaGeVector3d off = pm - p.pa;
      // Distance from the middle to the line through the chord: the part of off along the chord is
      // removed. When both ends coincide, as on a closed loop, the distance to that end is used.
      const double dist =
          len > 0.0 ? (off - chord * (off.dotProduct(chord) / (len * len))).length() : off.length();
      // Quarter points too: an S within a piece can pass its middle on the chord.
      const KaGePoint3d pq = evalPoint(0.5 * (p.a + mid));
      const KaGeVector3d offq = pq - p.pa;
      const double distq =
          len > 0.0 ? (offq - chord * (offq.dotProduct(chord) / (len * len))).length() : offq.length();
      // The depth limit ends the halving where the tolerance cannot be reached.
      if ((dist > tol || distq > tol) && p.depth < 30 && static_cast<int>(out.size() + stack.size()) < maxPoints)
      {
        // The later half is pushed first so that the earlier one is popped next; this keeps the
        // output in order along the curve.
        stack.push_back({mid, p.b, pm, p.pb, p.depth + 1});
        stack.push_back({p.a, mid, p.pa, pm, p.depth + 1});
        continue;
      }
      out.push_back(p.pb);
    }
  }
  return out;
}

// The control points only supply a scale, since their box may be larger than the curve's. The
// tolerance is a millionth of its diagonal: 0.001 for a diagonal of 1000. The result is empty for
// an invalid curve.
KaGeExtents3d KaGeNurbCurve3d::extents() const
{
  KaGeExtents3d hull;
  for (const KaGePoint3d& p : m_points)
    hull.addPoint(p);
  KaGeExtents3d box;
  if (!isValid())
    return box;
  const double size = hull.isValid() ? (hull.maxPoint() - hull.minPoint()).length() : 0.0;
  for (const KaGePoint3d& p : sample(std::max(size * 1e-6, 1e-12)))
    box.addPoint(p);
  return box;
}

// An affine map of the control points moves the curve in the same way, so knots and weights stay
// as they are.
KaGeNurbCurve3d& KaGeNurbCurve3d::transformBy(const KaGeMatrix3d& m)
{
  for (KaGePoint3d& p : m_points)
    p.transformBy(m);
  return *this;
}

// Tests the control points. If they do not fix a plane (fewer than three, all coincident, or on a
// line) the answer is true with the Z axis as normal. A false answer leaves normal at the Z axis
// too.
bool KaGeNurbCurve3d::isPlanar(KaGeVector3d& normal, double tol) const
{
  normal = KaGeVector3d(0.0, 0.0, 1.0);
  if (m_points.size() < 3)
    return true;
  const KaGePoint3d& o = m_points.front();
  // The widest pair of directions from the first point spans the plane.
  KaGeVector3d best;
  double bestLength = 0.0;
  KaGeVector3d far = m_points.back() - o;
  for (const KaGePoint3d& p : m_points)
    if ((p - o).length() > far.length())
      far = p - o;
  if (far.isZeroLength())
    return true;
  for (const KaGePoint3d& p : m_points)
  {
    const KaGeVector3d c = far.crossProduct(p - o);
    if (c.length() > bestLength)
    {
      bestLength = c.length();
      best = c;
    }
  }
  // The cross product's length is far's length times the point's offset from the line, so this
  // compares the largest offset with tol times far's length.
  if (bestLength <= tol * far.length() * far.length())
    return true; // on a line
  best = best.normal();
  double scale = far.length();
  // The allowed distance grows with the curve but not below tol itself: tol 1e-6 allows 1e-4 at a
  // size of 100, and 1e-6 at a size of 0.1.
  for (const KaGePoint3d& p : m_points)
    if (std::fabs((p - o).dotProduct(best)) > tol * std::max(scale, 1.0))
      return false;
  normal = best;
  return true;
}

// Makes a curve without weights through the distinct fit points. Tangents count only if both are
// non-zero; just their directions are used. Fewer than two distinct points, or a system that
// cannot be solved, give a default curve.
KaGeNurbCurve3d KaGeNurbCurve3d::interpolate(const std::vector<KaGePoint3d>& fitPoints,
                                             const KaGeVector3d& startTangent, const KaGeVector3d& endTangent,
                                             int degree)
{
  // Repeated points give no parameter step: only distinct neighbours count.
  std::vector<KaGePoint3d> q;
  for (const KaGePoint3d& p : fitPoints)
    if (finite(p) && (q.empty() || p.distanceTo(q.back()) > 1e-12))
      q.push_back(p);
  const int n = static_cast<int>(q.size());
  // The system is dense in memory: beyond a few thousand points the straight chain through them is
  // all that is affordable (its points are the fit points).
  if (n < 2 || n > 1500)
  {
    if (n < 2)
      return KaGeNurbCurve3d();
    // Degree 1 needs two knots more than points: 1600 points get 0, 0, 1, ..., 1599, 1599, which
    // is 1602.
    std::vector<double> knots{0.0};
    for (int i = 0; i < n; ++i)
      knots.push_back(i);
    knots.push_back(n - 1);
    return KaGeNurbCurve3d(1, std::move(knots), std::move(q));
  }
  const bool tangents = !startTangent.isZeroLength() && !endTangent.isZeroLength();
  // Each tangent adds one equation and therefore one control point. The degree is lowered to what
  // the count supports: three points without tangents allow at most 2.
  const int count = tangents ? n + 2 : n;
  degree = std::clamp(degree, 1, count - 1);
  // Parameters follow the chord lengths, scaled to 0..1. The total is above zero because
  // neighbours in q are distinct.
  std::vector<double> u(n, 0.0);
  double total = 0.0;
  for (int i = 1; i < n; ++i)
    total += q[i].distanceTo(q[i - 1]);
  for (int i = 1; i < n; ++i)
    u[i] = u[i - 1] + q[i].distanceTo(q[i - 1]) / total;
  // Set exactly, as the running sum may miss 1 by rounding.
  u[n - 1] = 1.0;
  // degree + 1 equal knots at each end make the curve start and end at its outer control points.
  std::vector<double> knots(count + degree + 1, 0.0);
  for (int i = 0; i <= degree; ++i)
    knots[count + i] = 1.0;
  // Inner knots averaged over the parameters (with the end parameters repeated for the tangents).
  std::vector<double> ext;
  if (tangents)
    ext.push_back(0.0);
  ext.insert(ext.end(), u.begin(), u.end());
  if (tangents)
    ext.push_back(1.0);
  const int inner = count - degree - 1;
  for (int j = 1; j <= inner; ++j)
  {
    double sum = 0.0;
    for (int i = j; i < j + degree; ++i)
      sum += ext[std::min<int>(i, static_cast<int>(ext.size()) - 1)];
    // Averaging ties the knots to the spacing of the points. For three evenly spaced points with
    // tangents and degree 3, ext is 0, 0, 0.5, 1, 1, and the single inner knot becomes (0 + 0.5 +
    // 1) / 3 = 0.5.
    knots[j + degree] = sum / degree;
  }
  std::vector<std::vector<double>> a(count, std::vector<double>(count, 0.0));
  std::vector<KaGePoint3d> b(count);
  std::vector<double> basisValues;
  int row = 0;
  // Adds the equation that the curve passes through p at t. The rows go in by rising parameter,
  // which keeps the non-zero entries near the diagonal, as solve expects.
  const auto addPointRow = [&](double t, const KaGePoint3d& p) {
    const int span = spanOf(knots, degree, count, t);
    basis(knots, span, degree, t, basisValues);
    for (int j = 0; j <= degree; ++j)
      a[row][span - degree + j] = basisValues[j];
    b[row++] = p;
  };
  addPointRow(0.0, q[0]);
  if (tangents)
  {
    // C'(0) = p / k[p+1] (P1 - P0): a row that fixes P1 from P0.
    const double f = degree / knots[degree + 1];
    a[row][0] = -f;
    a[row][1] = f;
    // The range 0..1 covers the whole chord length, so the derivative is given that length: 10 for
    // a chain 10 long.
    const KaGeVector3d d = startTangent.normal() * total;
    b[row++] = KaGePoint3d(d.x, d.y, d.z);
  }
  for (int i = 1; i < n - 1; ++i)
    addPointRow(u[i], q[i]);
  if (tangents)
  {
    // Mirror image of the start: the last two control points fix the end derivative, with 1 -
    // knots[count - 1] as the length of the last span.
    const double f = degree / (1.0 - knots[count - 1]);
    a[row][count - 2] = -f;
    a[row][count - 1] = f;
    const KaGeVector3d d = endTangent.normal() * total;
    b[row++] = KaGePoint3d(d.x, d.y, d.z);
  }
  addPointRow(1.0, q[n - 1]);
  if (row != count || !solve(a, b, degree + 2))
    return KaGeNurbCurve3d();
  return KaGeNurbCurve3d(degree, std::move(knots), std::move(b));
}
