/*
 * Maps points between two planar spaces through paired triangles. set copies the point pairs and
 * faces of a geographic record and stores a circumcircle per face for each space. A transform in
 * either direction then walks the faces, drops those whose circle excludes the point, tests the
 * remaining triangles exactly and carries the barycentric weights of the first hit into the other
 * space. Without a successful set there are no faces, and each transform fails.
 */
#include "KaDbObservationMesh.h"
#include "KaDbGeoDataImpl.h"

namespace
{
double cross(double x1, double y1, double x2, double y2)
{
  return x1 * y2 - y1 * x2;
}

double distanceSqrd(const KaGePoint2d& a, const KaGePoint2d& b)
{
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}
} // namespace

void KaDbObservationMesh::circumcircle(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& c,
                                       KaGePoint2d& centre, double& radiusSqrd)
{
  // Works relative to a, with a signed area, so both windings give the same centre. For (0,0),
  // (2,0), (0,2) the area is 2 and k 0.125, which gives centre (1,1) and squared radius 2.
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
  const double area = 0.5 * cross(ux, uy, vx, vy);
  if (area == 0.0)
  {
    centre = a;
    radiusSqrd = 0.0;
    return;
  }
  const double k = 0.25 / area;
  const double u2 = ux * ux + uy * uy, v2 = vx * vx + vy * vy;
  centre.x = a.x + (vy * u2 - uy * v2) * k;
  centre.y = a.y - (vx * u2 - ux * v2) * k;
  radiusSqrd = distanceSqrd(centre, a);
}

KaGePoint2d KaDbObservationMesh::project(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& c,
                                         const KaGePoint2d& a2, const KaGePoint2d& b2, const KaGePoint2d& c2,
                                         const KaGePoint2d& p)
{
  // Solves p = a + alpha * u + beta * v. With a (0,0), b (2,0), c (0,2) and p (1,0.5), beta is 1/4
  // = 0.25, alpha 0.5 and gamma 0.25.
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
  const double uv = cross(ux, uy, vx, vy);
  const double beta = uv != 0.0 ? cross(ux, uy, wx, wy) / uv : 0.0;
  double alpha = 0.0;
  // Either coordinate yields alpha; a vertical edge a-b has no x extent to divide by, so y is
  // used.
  if (ux != 0.0)
    alpha = (wx - vx * beta) / ux;
  else if (uy != 0.0)
    alpha = (wy - vy * beta) / uy;
  const double gamma = 1.0 - alpha - beta;
  return {a2.x * gamma + b2.x * alpha + c2.x * beta, a2.y * gamma + b2.y * alpha + c2.y * beta};
}

bool KaDbObservationMesh::sameSides(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& c,
                                    const KaGePoint2d& p)
{
  // The edges are taken in one rotational order (a-b, c-a, b-c), so an interior point lies on the
  // same side of all three, whichever the winding.
  const bool c1 = cross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y) >= 0.0;
  const bool c2 = cross(a.x - c.x, a.y - c.y, p.x - c.x, p.y - c.y) >= 0.0;
  const bool c3 = cross(c.x - b.x, c.y - b.y, p.x - b.x, p.y - b.y) >= 0.0;
  return c1 == c2 && c2 == c3;
}

void KaDbObservationMesh::clear()
{
  m_sources.resize(0);
  m_destinations.resize(0);
  m_faces.resize(0);
}

void KaDbObservationMesh::set(const KaDbGeoDataImpl* pGeo)
{
  if (!pGeo)
    return;
  m_sources = pGeo->m_meshSources;
  m_destinations = pGeo->m_meshDestinations;
  m_faces.resize(0);
  // The arrays may differ in length; an index must be valid in both, hence the smaller count.
  const unsigned n = m_sources.length() < m_destinations.length() ? m_sources.length() : m_destinations.length();
  for (const KaGeoMeshFace& f : pGeo->m_meshFaces)
  {
    Face face;
    face.index[0] = f.a;
    face.index[1] = f.b;
    face.index[2] = f.c;
    // A face naming a point that is not there cannot interpolate; it is left out.
    bool valid = true;
    for (KaInt32 i : face.index)
      valid = valid && i >= 0 && static_cast<unsigned>(i) < n;
    if (!valid)
      continue;
    // Must follow the index check, since it reads the arrays through the face's indices.
    circumcircle(m_sources[f.a], m_sources[f.b], m_sources[f.c], face.sourceCentre, face.sourceRadiusSqrd);
    circumcircle(m_destinations[f.a], m_destinations[f.b], m_destinations[f.c], face.destinationCentre,
                 face.destinationRadiusSqrd);
    m_faces.append(face);
  }
}

KaResult KaDbObservationMesh::transformToLLA(const KaGePoint2d& point, KaGePoint2d& result) const
{
  return transformTo(point, result, true);
}

KaResult KaDbObservationMesh::transformFromLLA(const KaGePoint2d& point, KaGePoint2d& result) const
{
  return transformTo(point, result, false);
}

KaResult KaDbObservationMesh::transformTo(const KaGePoint2d& point, KaGePoint2d& result, bool toLLA) const
{
  const KaArray<KaGePoint2d>& in = toLLA ? m_sources : m_destinations;
  const KaArray<KaGePoint2d>& out = toLLA ? m_destinations : m_sources;
  for (const Face& f : m_faces)
  {
    const KaGePoint2d& centre = toLLA ? f.sourceCentre : f.destinationCentre;
    const double radiusSqrd = toLLA ? f.sourceRadiusSqrd : f.destinationRadiusSqrd;
    // Cheap rejection before the edge tests: a triangle lies within its circumcircle, so a point
    // outside the circle cannot be in it.
    if (distanceSqrd(point, centre) > radiusSqrd)
      continue;
    const KaGePoint2d &a = in[f.index[0]], &b = in[f.index[1]], &c = in[f.index[2]];
    if (!sameSides(a, b, c, point))
      continue;
    result = project(a, b, c, out[f.index[0]], out[f.index[1]], out[f.index[2]], point);
    return eOk;
  }
  return eInvalidInput;
}
