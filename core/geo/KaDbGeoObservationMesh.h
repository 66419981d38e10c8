#ifndef KA_DB_GEO_OBSERVATION_MESH_H
#define KA_DB_GEO_OBSERVATION_MESH_H

#include "KaArray.h"
#include "KaGePoint2d.h"
#include "KaSmartPtr.h"

class KaDbGeoCoordinateSystemTransformer;

// Builds the point pairs of a coordinate system's extents: from the four corners it adds, up to 1000
// points, the centre of the largest circumcircle of a Delaunay triangulation wherever linear
// interpolation inside the triangle still differs from the true transformation.
class KA_EXPORT KaDbGeoObservationMesh
{
public:
  static constexpr unsigned kMaxPoints = 1000;

  KaDbGeoObservationMesh(const KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& transformer,
                         const KaGePoint2d& minimum, const KaGePoint2d& maximum, KaArray<KaGePoint2d>& sources,
                         KaArray<KaGePoint2d>& destinations);
  void set(const KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& transformer, const KaGePoint2d& minimum,
           const KaGePoint2d& maximum, KaArray<KaGePoint2d>& sources, KaArray<KaGePoint2d>& destinations);
  bool done() const { return m_done; }

  struct Face
  {
    KaInt32 index[3] = {0, 0, 0};
    KaInt32 neighbour[3] = {-1, -1, -1};
    KaGePoint2d centre;
    double radiusSqrd = 0.0;
  };
  const KaArray<Face>& faces() const { return m_faces; }

private:
  void calculatePoints();
  bool processPoint(const KaGePoint2d& p);
  bool holds(const Face& face, const KaGePoint2d& p) const;
  void addPoint(const KaGePoint2d& p);
  void addFace(KaInt32 a, KaInt32 b, KaInt32 c, KaInt32 n0, KaInt32 n1, KaInt32 n2);
  void updateCircle(Face& face) const;
  void recalculateFaces(const KaArray<KaInt32>& bad);

  bool m_done = false;
  KaGePoint2d m_minimum;
  KaGePoint2d m_maximum;
  KaSmartPtr<KaDbGeoCoordinateSystemTransformer> m_transformer;
  KaArray<KaGePoint2d>* m_pSources = nullptr;
  KaArray<KaGePoint2d>* m_pDestinations = nullptr;
  KaArray<Face> m_faces;
};

#endif
