#ifndef KA_DB_PLANAR_POLYLINE_DRAW_H
#define KA_DB_PLANAR_POLYLINE_DRAW_H

// Drawing shared by the planar classes: segments with bulges as lines and arcs, text as its outline box.

#include "KaDbPolylineGeometry.h"
#include "KaGiGeometry.h"
#include "KaGiSubEntityTraits.h"

// Straight runs go out as one polyline each, every bulged segment as an arc of the plane. With traits to
// mark them, each segment goes out alone under its graphics marker (segment k under marker k, from 1), so
// that a pick tells the segments apart.
inline void kaDrawPlanarPolyline(KaGiGeometry& geometry, const std::vector<KaGePoint2d>& points,
                                 const std::vector<double>& bulges, bool closed, double elevation,
                                 const KaGeVector3d& normal, KaGiSubEntityTraits* pMarkers = nullptr)
{
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(normal);
  const KaGeVector3d ax(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d ay(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  auto world = [&](double x, double y) {
    KaGePoint3d p(x, y, elevation);
    p.transformBy(toWorld);
    return p;
  };
  const std::size_t n = points.size();
  if (n == 0)
    return;
  std::vector<KaGePoint3d> run{world(points[0].x, points[0].y)};
  auto flush = [&]() {
    if (run.size() > 1)
      geometry.polyline(static_cast<int>(run.size()), run.data(), &normal);
  };
  const std::size_t segments = closed && n > 1 ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i)
  {
    const KaGePoint2d& a = points[i];
    const KaGePoint2d& b = points[(i + 1) % n];
    const double bulge = i < bulges.size() ? bulges[i] : 0.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (pMarkers)
    {
      flush();
      run.assign(1, world(a.x, a.y));
      pMarkers->setSelectionMarker(std::intptr_t(i + 1));
    }
    if (bulge == 0.0 || !std::isfinite(bulge) || (dx == 0.0 && dy == 0.0))
    {
      run.push_back(world(b.x, b.y));
      continue;
    }
    flush();
    const double k = (1.0 - bulge * bulge) / (4.0 * bulge);
    const double cx = (a.x + b.x) / 2.0 - dy * k;
    const double cy = (a.y + b.y) / 2.0 + dx * k;
    const double radius = std::hypot(a.x - cx, a.y - cy);
    const KaGeVector3d start = ax * ((a.x - cx) / radius) + ay * ((a.y - cy) / radius);
    // A negative bulge turns clockwise, the sweep about the normal is then negative.
    geometry.circularArc(world(cx, cy), radius, normal, start, 4.0 * std::atan(bulge));
    run.assign(1, world(b.x, b.y));
  }
  flush();
  if (n == 1)
    geometry.polyline(1, run.data(), &normal);
}

#endif
