#ifndef KA_DB_GEO_DATA_MARKER_MESH_GEN_H
#define KA_DB_GEO_DATA_MARKER_MESH_GEN_H

#include "KaGePoint3d.h"

// The vertices of the geographic marker's pin, made once when the library is loaded. Each mesh is rows ×
// columns vertices, a row per angle around the Z axis: the head cylinder (heights 47 to 63, radius 22),
// the tube (41 to 47, radius 5), the cone standing on its tip at the origin (up to 41, radius 12.5), and the
// arrow drawn in plain views (a cone of height 18.9, radius 9.45).
class KA_EXPORT KaDbGeoDataMarkerMeshGen
{
public:
  static constexpr int kCylinderRows = 21, kCylinderColumns = 4;
  static constexpr int kTubeRows = 21, kTubeColumns = 2;
  static constexpr int kConeRows = 21, kConeColumns = 3;
  static constexpr int kArrowRows = 13, kArrowColumns = 2;

  static const KaGePoint3d* meshCylinder();
  static const KaGePoint3d* meshTube();
  static const KaGePoint3d* meshCone();
  static const KaGePoint3d* meshArrow();

  KaDbGeoDataMarkerMeshGen();

private:
  static KaGePoint3d s_cylinder[kCylinderRows * kCylinderColumns];
  static KaGePoint3d s_tube[kTubeRows * kTubeColumns];
  static KaGePoint3d s_cone[kConeRows * kConeColumns];
  static KaGePoint3d s_arrow[kArrowRows * kArrowColumns];
};

#endif
