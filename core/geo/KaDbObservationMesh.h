#ifndef KA_DB_OBSERVATION_MESH_H
#define KA_DB_OBSERVATION_MESH_H

#include "KaArray.h"
#include "KaGePoint2d.h"
#include "KaResult.h"

class KaDbGeoDataImpl;

// Interpolation through a geographic data object's point pairs: the triangle holding a point maps it
// into the other space with the same barycentric weights.
class KA_EXPORT KaDbObservationMesh
{
public:
  KaDbObservationMesh() = default;
  explicit KaDbObservationMesh(const KaDbGeoDataImpl* pGeo) { set(pGeo); }
  // Copies the pairs and faces of the record; null leaves the mesh as it is.
  void set(const KaDbGeoDataImpl* pGeo);
  void clear();
  // Grid coordinates to longitude/latitude and back; 5 when no face holds the point (out untouched).
  KaResult transformToLLA(const KaGePoint2d& point, KaGePoint2d& result) const;
  KaResult transformFromLLA(const KaGePoint2d& point, KaGePoint2d& result) const;
  int numFaces() const { return static_cast<int>(m_faces.length()); }

  struct Face
  {
    KaInt32 index[3] = {0, 0, 0};
    KaGePoint2d sourceCentre;
    KaGePoint2d destinationCentre;
    double sourceRadiusSqrd = 0.0;
    double destinationRadiusSqrd = 0.0;
  };

  // The circle through a, b and c: its centre and squared radius (a and 0 for a degenerate triangle).
  static void circumcircle(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& c, KaGePoint2d& centre,
                           double& radiusSqrd);
  // The point of triangle (a2, b2, c2) with the barycentric weights p has in triangle (a, b, c).
  static KaGePoint2d project(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& c, const KaGePoint2d& a2,
                             const KaGePoint2d& b2, const KaGePoint2d& c2, const KaGePoint2d& p);
  // Whether the triangle's three edge sides of p agree (p inside or on an edge of either winding).
  static bool sameSides(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& c, const KaGePoint2d& p);

private:
  KaResult transformTo(const KaGePoint2d& point, KaGePoint2d& result, bool toLLA) const;

  KaArray<KaGePoint2d> m_sources;
  KaArray<KaGePoint2d> m_destinations;
  KaArray<Face> m_faces;
};

#endif
