#ifndef KA_DB_EXPLODE_GEOMETRY_H
#define KA_DB_EXPLODE_GEOMETRY_H

// Pieces the explodes of this module share: the segments of polylines as lines and arcs that keep the
// source's common properties.

#include "KaDbArc.h"
#include "KaDbEntity.h"
#include "KaDbEntityGeometry.h"
#include "KaDbLine.h"

#include <cmath>

inline void kaExplodeAddLine(const KaDbEntity* pSource, const KaGePoint3d& start, const KaGePoint3d& end,
                             double thickness, const KaGeVector3d& normal, KaDbEntityPtrArray& pieces)
{
  KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
  pLine->setPropertiesFrom(pSource, false);
  pLine->setStartPoint(start);
  pLine->setEndPoint(end);
  pLine->setNormal(normal);
  pLine->setThickness(thickness);
  pieces.append(KaDbEntityPtr(pLine.get()));
}

// The segment from a to b (points of the plane of the normal at the elevation z) with its bulge.
inline void kaExplodeAddSegment(const KaDbEntity* pSource, const KaGeVector3d& normal, double z, double ax, double ay,
                                double bx, double by, double bulge, double thickness, KaDbEntityPtrArray& pieces)
{
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(normal);
  auto world = [&](double x, double y) { return KaGePoint3d(x, y, z).transformBy(toWorld); };
  const double dx = bx - ax;
  const double dy = by - ay;
  const double chord = std::hypot(dx, dy);
  if (bulge == 0.0 || !std::isfinite(bulge) || chord == 0.0)
  {
    if (chord != 0.0 || bulge == 0.0)
      kaExplodeAddLine(pSource, world(ax, ay), world(bx, by), thickness, normal, pieces);
    return;
  }
  // The centre lies off the chord's middle by half the chord times the cotangent of half the angle.
  const double offset = chord / 2.0 * (1.0 - bulge * bulge) / (2.0 * bulge);
  const double cx = (ax + bx) / 2.0 - dy / chord * offset;
  const double cy = (ay + by) / 2.0 + dx / chord * offset;
  const double radius = std::hypot(ax - cx, ay - cy);
  double start = std::atan2(ay - cy, ax - cx);
  double end = std::atan2(by - cy, bx - cx);
  if (bulge < 0.0)
    std::swap(start, end);
  KaSmartPtr<KaDbArc> pArc = KaDbArc::createObject();
  pArc->setPropertiesFrom(pSource, false);
  pArc->setNormal(normal);
  pArc->setCenter(world(cx, cy));
  pArc->setRadius(radius);
  pArc->setStartAngle(kaEntityNormalAngle(start));
  pArc->setEndAngle(kaEntityNormalAngle(end));
  pArc->setThickness(thickness);
  pieces.append(KaDbEntityPtr(pArc.get()));
}

#endif
