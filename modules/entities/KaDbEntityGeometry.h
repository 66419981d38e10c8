#ifndef KA_DB_ENTITY_GEOMETRY_H
#define KA_DB_ENTITY_GEOMETRY_H

// Geometry the entity classes of this module share: circles and arcs in the plane of a normal, angles
// kept in [0, 2 pi).

#include "KaDbEntityAudit.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <cmath>
#include <utility>
#include <numbers>

// ---- Object coordinate system (the arbitrary axis rule) ----

inline KaGeVector3d kaEntityOcsXAxis(const KaGeVector3d& normal)
{
  const double limit = 1.0 / 64.0;
  const KaGeVector3d axis = std::fabs(normal.x) < limit && std::fabs(normal.y) < limit
                                ? KaGeVector3d(0.0, 1.0, 0.0).crossProduct(normal)
                                : KaGeVector3d(0.0, 0.0, 1.0).crossProduct(normal);
  return axis.normal();
}

// The matrix that takes points of the plane of the normal to world coordinates.
inline KaGeMatrix3d kaEntityOcsToWorld(const KaGeVector3d& normal)
{
  const KaGeVector3d z = normal.normal();
  const KaGeVector3d x = kaEntityOcsXAxis(z);
  const KaGeVector3d y = z.crossProduct(x).normal();
  KaGeMatrix3d m;
  for (int r = 0; r < 3; ++r)
  {
    m(r, 0) = x[r];
    m(r, 1) = y[r];
    m(r, 2) = z[r];
  }
  return m;
}

inline bool kaEntityIsZAxis(const KaGeVector3d& v)
{
  return v.x == 0.0 && v.y == 0.0 && v.z == 1.0;
}

// A normal read from a file, made valid by kaDbCheckNormal: a zero one is the world Z axis, any other not of
// unit length is made so, and the host is warned of each, naming the object.
inline KaGeVector3d kaEntityReadNormal(const KaGeVector3d& v, const KaDbObjectId& id)
{
  return kaDbCheckNormal(v, nullptr, id);
}

// The uniform scale of a matrix's linear part; false when it scales axes differently or shears.
inline bool kaEntityUniformScale(const KaGeMatrix3d& m, double& scale)
{
  KaGeVector3d axes[3];
  for (int c = 0; c < 3; ++c)
    axes[c] = KaGeVector3d(m(0, c), m(1, c), m(2, c));
  scale = axes[0].length();
  const double tol = 1e-10 * (scale > 1.0 ? scale : 1.0);
  return scale > 0.0 && std::fabs(axes[1].length() - scale) <= tol && std::fabs(axes[2].length() - scale) <= tol &&
         std::fabs(axes[0].dotProduct(axes[1])) <= tol * scale && std::fabs(axes[0].dotProduct(axes[2])) <= tol * scale &&
         std::fabs(axes[1].dotProduct(axes[2])) <= tol * scale;
}

inline double kaEntityNormalAngle(double angle)
{
  const double twoPi = 2.0 * std::numbers::pi;
  if (!std::isfinite(angle))
    return angle;
  angle = std::fmod(angle, twoPi);
  return angle < 0.0 ? angle + twoPi : angle;
}

// The world box of an arc from start to end (counter-clockwise about the normal; a full circle when
// they are equal), with its thickness along the normal. The centre is a world point; x and y the
// world directions of the plane's axes.
inline KaGeExtents3d kaEntityArcExtents(const KaGePoint3d& center, const KaGeVector3d& x, const KaGeVector3d& y,
                                        double radius, double start, double end, const KaGeVector3d& up)
{
  const double twoPi = 2.0 * std::numbers::pi;
  KaGeExtents3d box;
  const auto at = [&](double a) { return center + x * (radius * std::cos(a)) + y * (radius * std::sin(a)); };
  double sweep = kaEntityNormalAngle(end - start);
  if (sweep == 0.0)
    sweep = twoPi;
  box.addPoint(at(start)).addPoint(at(start + sweep));
  for (int i = 0; i < 3; ++i)
  {
    // Each world coordinate is extreme where the arc's tangent has no part along it.
    const double a0 = std::atan2(y[i], x[i]);
    for (double a : {a0, a0 + std::numbers::pi})
      if (kaEntityNormalAngle(a - start) <= sweep)
        box.addPoint(at(a));
  }
  if (up.x != 0.0 || up.y != 0.0 || up.z != 0.0)
  {
    KaGeExtents3d top = box;
    top.transformBy(KaGeMatrix3d::translation(up));
    box.addExt(top);
  }
  return box;
}

#endif

#ifndef KA_DB_ENTITY_GEOMETRY_CIRCLE
#define KA_DB_ENTITY_GEOMETRY_CIRCLE
// Moves a circle or arc kept as the files keep it (centre in the plane's coordinates, radius; thickness
// and normal in the entity's plane part) by the matrix; the angles of an arc follow its ends, swapped by a mirror.
// Invalid input for a matrix that does not scale uniformly; nothing changes then.
template <class Impl>
bool kaEntityTransformCircle(Impl* p, const KaGeMatrix3d& m, double* pStart, double* pEnd)
{
  double scale = 0.0;
  if (!kaEntityUniformScale(m, scale))
    return false;
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(p->planeNormal());
  KaGePoint3d center = p->m_center;
  center.transformBy(toWorld);
  KaGeVector3d startDir, endDir;
  if (pStart)
  {
    startDir = KaGeVector3d(std::cos(*pStart), std::sin(*pStart), 0.0);
    endDir = KaGeVector3d(std::cos(*pEnd), std::sin(*pEnd), 0.0);
    startDir.transformBy(toWorld);
    endDir.transformBy(toWorld);
    startDir.transformBy(m);
    endDir.transformBy(m);
  }
  KaGeVector3d normal = p->planeNormal();
  normal.transformBy(m);
  normal.normalize();
  center.transformBy(m);
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(normal).transpose();
  center.transformBy(toPlane);
  p->m_center = center;
  p->m_radius *= scale;
  auto plane = p->planeOrDefaults();
  plane.normal = normal;
  plane.thickness *= scale;
  p->setPlanar(plane);
  if (pStart)
  {
    startDir.transformBy(toPlane);
    endDir.transformBy(toPlane);
    double start = kaEntityNormalAngle(std::atan2(startDir.y, startDir.x));
    double end = kaEntityNormalAngle(std::atan2(endDir.y, endDir.x));
    if (m.det() < 0.0)
      std::swap(start, end);
    *pStart = start;
    *pEnd = end;
  }
  return true;
}
#endif
