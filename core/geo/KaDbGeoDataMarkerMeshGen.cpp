/*
 * Computes the marker's vertex tables by turning fixed profiles around the Z axis. The constructor
 * writes the shared static arrays, and the file's one global instance runs it at load time; the
 * mesh functions then just return pointers into those arrays, which callers must not free.
 */
#include "KaDbGeoDataMarkerMeshGen.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

KaGePoint3d KaDbGeoDataMarkerMeshGen::s_cylinder[kCylinderRows * kCylinderColumns];
KaGePoint3d KaDbGeoDataMarkerMeshGen::s_tube[kTubeRows * kTubeColumns];
KaGePoint3d KaDbGeoDataMarkerMeshGen::s_cone[kConeRows * kConeColumns];
KaGePoint3d KaDbGeoDataMarkerMeshGen::s_arrow[kArrowRows * kArrowColumns];

namespace
{
// Fills the meshes when the library is loaded, after the arrays above.
const KaDbGeoDataMarkerMeshGen g_meshGen;
} // namespace

KaDbGeoDataMarkerMeshGen::KaDbGeoDataMarkerMeshGen()
{
  for (int j = 0; j < kCylinderRows; ++j)
  {
    // 21 rows in steps of 18 degrees run from 0 to 360, so the last row repeats the first and
    // closes the surface. Row 5 is at 90 degrees: its head vertices lie at about (0, 22).
    const double a = 18.0 * j * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    KaGePoint3d* row = s_cylinder + j * kCylinderColumns;
    // The first and last columns lie on the axis, which closes the cylinder with end discs.
    row[0] = KaGePoint3d(0, 0, 47);
    row[1] = KaGePoint3d(22 * c, 22 * s, 47);
    row[2] = KaGePoint3d(22 * c, 22 * s, 63);
    row[3] = KaGePoint3d(0, 0, 63);
    s_tube[j * kTubeColumns] = KaGePoint3d(5 * c, 5 * s, 41);
    s_tube[j * kTubeColumns + 1] = KaGePoint3d(5 * c, 5 * s, 47);
    s_cone[j * kConeColumns] = KaGePoint3d(0, 0, 41);
    s_cone[j * kConeColumns + 1] = KaGePoint3d(12.5 * c, 12.5 * s, 41);
    s_cone[j * kConeColumns + 2] = KaGePoint3d(0, 0, 0);
  }
  for (int j = 0; j < kArrowRows; ++j)
  {
    const double a = 30.0 * j * kPi / 180.0;
    s_arrow[j * kArrowColumns] = KaGePoint3d(9.45 * std::cos(a), 9.45 * std::sin(a), 18.9);
    s_arrow[j * kArrowColumns + 1] = KaGePoint3d(0, 0, 0);
  }
}

const KaGePoint3d* KaDbGeoDataMarkerMeshGen::meshCylinder()
{
  return s_cylinder;
}

const KaGePoint3d* KaDbGeoDataMarkerMeshGen::meshTube()
{
  return s_tube;
}

const KaGePoint3d* KaDbGeoDataMarkerMeshGen::meshCone()
{
  return s_cone;
}

const KaGePoint3d* KaDbGeoDataMarkerMeshGen::meshArrow()
{
  return s_arrow;
}
