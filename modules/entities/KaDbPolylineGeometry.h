#ifndef KA_DB_POLYLINE_GEOMETRY_H
#define KA_DB_POLYLINE_GEOMETRY_H

// Geometry the polyline classes share: moving points kept in the plane of a normal by a matrix, and
// the box of segments with bulges (arcs) there.

#include "KaDbEntityGeometry.h"
#include "KaGePoint2d.h"

#include <cmath>
#include <vector>

// A matrix applied to points of a plane (the object coordinates of a normal, z the elevation): the
// new normal, the scale of widths and of the thickness, and whether the plane is mirrored (bulges
// change sign). set is false for a matrix that flattens the plane, or one that does not scale
// uniformly when uniform is asked for (arcs and widths keep their shape only then).
struct KaPolylinePlanarMove
{
  KaGeMatrix3d xform;
  KaGeMatrix3d toWorld;
  KaGeMatrix3d toPlane;
  KaGeVector3d normal;
  double scale = 1.0;
  double thicknessScale = 1.0;
  bool mirrored = false;

  bool set(const KaGeVector3d& oldNormal, const KaGeMatrix3d& m, bool uniform)
  {
    double s = 0.0;
    if (uniform && !kaEntityUniformScale(m, s))
      return false;
    xform = m;
    toWorld = kaEntityOcsToWorld(oldNormal);
    KaGeVector3d x(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
    KaGeVector3d y(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
    KaGeVector3d z = oldNormal;
    x.transformBy(m);
    y.transformBy(m);
    z.transformBy(m);
    KaGeVector3d n = x.crossProduct(y);
    const double area = n.length();
    if (!(area > 0.0) || !std::isfinite(area))
      return false;
    n = n / area;
    mirrored = n.dotProduct(z) < 0.0;
    if (mirrored)
      n = -n;
    normal = n;
    scale = std::sqrt(area);
    thicknessScale = z.dotProduct(n);
    toPlane = kaEntityOcsToWorld(n).transpose();
    return true;
  }

  // Points of the old plane (z its elevation) to the new one; the elevation becomes the new one's.
  void apply(std::vector<KaGePoint3d>& points, double& elevation) const
  {
    KaGePoint3d origin(0.0, 0.0, elevation);
    origin.transformBy(toWorld);
    origin.transformBy(xform);
    origin.transformBy(toPlane);
    elevation = origin.z;
    for (KaGePoint3d& p : points)
    {
      p.transformBy(toWorld);
      p.transformBy(xform);
      p.transformBy(toPlane);
    }
  }
};

// The box of a polyline in the plane of the normal at the elevation: straight segments and arcs (a
// bulge is the tangent of a quarter of the arc's angle, positive counter-clockwise), with the
// thickness along the normal.
inline KaGeExtents3d kaPolylinePlanarExtents(const std::vector<KaGePoint2d>& points, const std::vector<double>& bulges,
                                             bool closed, double elevation, const KaGeVector3d& normal,
                                             double thickness)
{
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(normal);
  const KaGeVector3d ax(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d ay(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  const KaGeVector3d up = normal * thickness;
  auto world = [&](double x, double y) {
    KaGePoint3d p(x, y, elevation);
    p.transformBy(toWorld);
    return p;
  };
  KaGeExtents3d box;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i)
  {
    const KaGePoint3d p = world(points[i].x, points[i].y);
    box.addPoint(p);
    if (thickness != 0.0)
      box.addPoint(p + up);
    const bool last = i + 1 == n;
    if ((last && !closed) || n < 2)
      continue;
    const KaGePoint2d& a = points[i];
    const KaGePoint2d& b = points[last ? 0 : i + 1];
    const double bulge = i < bulges.size() ? bulges[i] : 0.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (bulge == 0.0 || !std::isfinite(bulge) || (dx == 0.0 && dy == 0.0))
      continue;
    const double k = (1.0 - bulge * bulge) / (4.0 * bulge);
    const double cx = (a.x + b.x) / 2.0 - dy * k;
    const double cy = (a.y + b.y) / 2.0 + dx * k;
    const double radius = std::hypot(a.x - cx, a.y - cy);
    double start = std::atan2(a.y - cy, a.x - cx);
    double end = std::atan2(b.y - cy, b.x - cx);
    if (bulge < 0.0)
      std::swap(start, end);
    box.addExt(kaEntityArcExtents(world(cx, cy), ax, ay, radius, kaEntityNormalAngle(start), kaEntityNormalAngle(end), up));
  }
  return box;
}

#endif
