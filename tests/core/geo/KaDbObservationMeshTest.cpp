/*
 * Checks the mesh that carries grid points to longitude/latitude and back, from its geometric
 * helpers up to the generator that builds it from a transformer. Hand-made and generated meshes
 * are loaded into a KaDbGeoData the same way: pairs first, then faces that index them, then
 * updateTransformationMatrix, after which points can be mapped. The maps used are known functions,
 * so each answer is compared with a computed one. The matrix estimated from units and reference
 * point alone is tested too, along with the codes returned when no coordinate system module is
 * there.
 */
#include "KaCoreFixture.h"
#include "KaDbGeoCompoundCoordinateSystem.h"
#include "KaDbGeoCoordinateSystem.h"
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataImpl.h"
#include "KaDbGeoObservationMesh.h"
#include "KaDbObservationMesh.h"
#include "KaRxObjectImpl.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Grid (x, y) in metres to (lon, lat): a plane map of its own, linear in each triangle of the mesh
// below, so interpolation through the mesh gives the exact answers.
KaGePoint2d planeToLL(const KaGePoint2d& p)
{
  // The corner (100, 100) goes to longitude 8.1, latitude 47.2.
  return {8.0 + 0.001 * p.x, 47.0 + 0.002 * p.y};
}

class ObservationMesh : public KaCoreTest
{
protected:
  // A square of four pairs, two triangles.
  static KaDbGeoDataPtr meshed()
  {
    KaDbGeoDataPtr p = KaDbGeoData::createObject();
    KaArray<KaGePoint2d> src, dst;
    for (const KaGePoint2d& s : {KaGePoint2d(0, 0), KaGePoint2d(100, 0), KaGePoint2d(100, 100), KaGePoint2d(0, 100)})
    {
      src.append(s);
      dst.append(planeToLL(s));
    }
    p->setMeshPointMaps(src, dst);
    // The last three numbers index the pairs in the order appended above. Face 0 is the half below
    // the diagonal from (0, 0) to (100, 100), face 1 the half above it; both use that diagonal as
    // an edge.
    p->addMeshFace(0, 0, 1, 2);
    p->addMeshFace(1, 0, 2, 3);
    return p;
  }
};

TEST_F(ObservationMesh, PointsGoToLongitudeLatitudeAndBack)
{
  KaDbGeoDataPtr p = meshed();
  // A value no mapping here gives, so a refused call that still wrote its output would show.
  KaGePoint2d out(-1, -1);
  // No interpolation mesh until the transformation is brought up to date.
  EXPECT_EQ(p->meshTransformToLLA(KaGePoint2d(10, 20), out), eInvalidInput);
  EXPECT_EQ(out, KaGePoint2d(-1, -1));
  ASSERT_EQ(p->updateTransformationMatrix(), eOk);
  // One point above the diagonal, one below it, one on the shared diagonal, one corner and one on
  // the outer edge, so both faces and the borderline cases are met.
  for (const KaGePoint2d& grid : {KaGePoint2d(10, 20), KaGePoint2d(75, 5), KaGePoint2d(50, 50), KaGePoint2d(0, 100),
                                  KaGePoint2d(100, 40)})
  {
    KaGePoint2d ll, back;
    ASSERT_EQ(p->meshTransformToLLA(grid, ll), eOk) << grid.x << "," << grid.y;
    EXPECT_NEAR(ll.x, planeToLL(grid).x, 1e-12);
    EXPECT_NEAR(ll.y, planeToLL(grid).y, 1e-12);
    ASSERT_EQ(p->meshTransformFromLLA(ll, back), eOk);
    // Looser than the forward check: going back divides by 0.001 and 0.002, which makes a rounding
    // error in degrees 500 to 1000 times larger in metres.
    EXPECT_NEAR(back.x, grid.x, 1e-8);
    EXPECT_NEAR(back.y, grid.y, 1e-8);
  }
  // Points off the mesh are refused, not extrapolated. x = 150 is past the square's 100, and (0,
  // 0) is far from its longitudes 8.0 to 8.1 and latitudes 47.0 to 47.2.
  EXPECT_EQ(p->meshTransformToLLA(KaGePoint2d(150, 50), out), eInvalidInput);
  EXPECT_EQ(p->meshTransformFromLLA(KaGePoint2d(0, 0), out), eInvalidInput);
}

TEST_F(ObservationMesh, CircleAndBarycentricHelpers)
{
  KaGePoint2d centre;
  double r2 = -1;
  // The right angle is at the origin, so the centre is the middle of the long side, (1, 1), and
  // the squared radius is 1 + 1 = 2.
  KaDbObservationMesh::circumcircle(KaGePoint2d(0, 0), KaGePoint2d(2, 0), KaGePoint2d(0, 2), centre, r2);
  EXPECT_EQ(centre, KaGePoint2d(1, 1));
  EXPECT_DOUBLE_EQ(r2, 2.0);
  // Three points on one line have no circumcircle; a squared radius of zero marks that case.
  KaDbObservationMesh::circumcircle(KaGePoint2d(1, 1), KaGePoint2d(2, 2), KaGePoint2d(3, 3), centre, r2);
  EXPECT_EQ(centre, KaGePoint2d(1, 1));
  EXPECT_EQ(r2, 0.0);
  // The point weighs the three corners 0.25, 0.25 and 0.5. Applied to the second triangle, x is
  // 2.5 + 3 + 5 = 10.5 and y is 2.5 + 2.5 + 7 = 12.
  const KaGePoint2d q = KaDbObservationMesh::project(KaGePoint2d(0, 0), KaGePoint2d(1, 0), KaGePoint2d(0, 1),
                                                     KaGePoint2d(10, 10), KaGePoint2d(12, 10), KaGePoint2d(10, 14),
                                                     KaGePoint2d(0.25, 0.5));
  EXPECT_EQ(q, KaGePoint2d(10.5, 12));
  // Either winding holds its inside and its edges.
  EXPECT_TRUE(KaDbObservationMesh::sameSides(KaGePoint2d(0, 0), KaGePoint2d(1, 0), KaGePoint2d(0, 1), KaGePoint2d(0.2, 0.2)));
  EXPECT_TRUE(KaDbObservationMesh::sameSides(KaGePoint2d(0, 0), KaGePoint2d(0, 1), KaGePoint2d(1, 0), KaGePoint2d(0.2, 0.2)));
  EXPECT_FALSE(KaDbObservationMesh::sameSides(KaGePoint2d(0, 0), KaGePoint2d(1, 0), KaGePoint2d(0, 1), KaGePoint2d(1, 1)));
}

TEST_F(ObservationMesh, UnitEstimatesWithoutAModule)
{
  KaDbGeoDataPtr p = KaDbGeoData::createObject();
  p->setHorizontalUnits(static_cast<KaDb::UnitsValue>(2));
  p->setReferencePoint(KaGePoint3d(8.0, 45.0, 0.0));
  ASSERT_EQ(p->updateTransformationMatrix(), eOk);
  const KaGeMatrix3d m = p->getMatrixToLLA();
  // A degree of longitude gets shorter away from the equator, so the longitude entry is the
  // latitude entry divided by the cosine of the reference latitude, here 45 degrees.
  EXPECT_DOUBLE_EQ(m(0, 0), 2.742980028362413e-06 / std::cos(kPi / 4));
  EXPECT_DOUBLE_EQ(m(1, 1), 2.742980028362413e-06);
  EXPECT_DOUBLE_EQ(m(2, 2), 0.3048);
  // The last column is the reference point, so the drawing's origin lands on longitude 8, latitude
  // 45.
  EXPECT_EQ(m(0, 3), 8.0);
  EXPECT_EQ(m(1, 3), 45.0);
  EXPECT_TRUE((m * p->getMatrixFromLLA()).isIdentity());
  // Type 2 near the pole takes the limit latitude for the longitude factor.
  p->setCoordinateType(KaDbGeoData::kCoordTypGrid);
  p->setHorizontalUnitScale(1.0);
  p->setReferencePoint(KaGePoint3d(0.0, 89.99, 0.0));
  ASSERT_EQ(p->updateTransformationMatrix(), eOk);
  EXPECT_DOUBLE_EQ(p->getMatrixToLLA()(0, 0), 8.999280057595392e-06 * std::cos(89.975 * kPi / 180.0));
  // Without the module nothing goes through a coordinate system.
  EXPECT_EQ(p->setCoordinateSystem(KaString(L"LL84")), eNotImplementedYet);
  KaGePoint3d lla;
  EXPECT_EQ(p->transformToLonLatAlt(KaGePoint3d(), lla), eNotImplementedYet);
  KaSmartPtr<KaDbGeoCoordinateSystem> pSystem;
  EXPECT_EQ(KaDbGeoCoordinateSystem::create(KaString(L"LL84"), pSystem), static_cast<KaResult>(420));
  EXPECT_TRUE(pSystem.isNull());
  KaGePoint3d out(1, 2, 3);
  EXPECT_EQ(KaDbGeoCoordinateSystemTransformer::transformPoint(KaString(L"LL84"), KaString(L"X"), KaGePoint3d(), out),
            static_cast<KaResult>(420));
  EXPECT_EQ(out, KaGePoint3d(1, 2, 3));
}

// A transformer of a given map, as the outside module would hand one out.
class MapTransformer : public KaDbGeoCoordinateSystemTransformer
{
public:
  explicit MapTransformer(KaGePoint2d (*map)(const KaGePoint2d&)) : m_map(map) {}
  // The comma operator sets the id first and then yields eOk as the returned value.
  KaResult getSourceCoordinateSystemId(KaString& id) const override { return id = L"GRID", eOk; }
  KaResult getTargetCoordinateSystemId(KaString& id) const override { return id = L"LL84", eOk; }
  // The map is a plane one, so z passes through unchanged.
  KaResult transformPoint(const KaGePoint3d& in, KaGePoint3d& out) const override
  {
    const KaGePoint2d p = m_map(KaGePoint2d(in.x, in.y));
    out = KaGePoint3d(p.x, p.y, in.z);
    return eOk;
  }
  // Batches are refused, so a user of this transformer gets its points through transformPoint.
  KaResult transformPoints(const KaArray<KaGePoint3d>&, KaArray<KaGePoint3d>&) const override { return eNotImplementedYet; }

private:
  KaGePoint2d (*m_map)(const KaGePoint2d&);
};

// Inverse Mercator on a sphere of radius r. Longitude is linear in x, but latitude curves with y,
// which is what linear triangles can't match exactly. At y = 0 the arctangent of 1 is a quarter of
// pi, and doubling it less half of pi gives latitude 0.
KaGePoint2d mercatorToLL(const KaGePoint2d& p)
{
  constexpr double r = 6378137.0;
  return {p.x / r * 180.0 / kPi, (2.0 * std::atan(std::exp(p.y / r)) - kPi / 2) * 180.0 / kPi};
}

TEST_F(ObservationMesh, GeneratedPairsFollowTheTransformation)
{
  KaArray<KaGePoint2d> src, dst;
  const KaSmartPtr<KaDbGeoCoordinateSystemTransformer> linear =
      KaRxObjectImpl<MapTransformer, KaDbGeoCoordinateSystemTransformer>::createObject(&planeToLL);
  // The constructor does the whole job: src and dst hold the finished pairs as soon as it returns.
  KaDbGeoObservationMesh plane(linear, KaGePoint2d(0, 0), KaGePoint2d(10, 10), src, dst);
  // A linear map is matched at once: the four corners stay alone.
  ASSERT_EQ(src.length(), 4u);
  // With y at 10.01 this corner lies just outside the circle through the other three: its squared
  // distance from (5, 5) is 50.1001 against 50. Four corners on one circle would leave the choice
  // of diagonal open.
  EXPECT_EQ(src[3], KaGePoint2d(0, 10.01));
  EXPECT_EQ(dst[2], planeToLL(KaGePoint2d(10, 10)));
  EXPECT_FALSE(plane.done());
  // A curved map gets more pairs, up to the limit, each on the map.
  const KaSmartPtr<KaDbGeoCoordinateSystemTransformer> curved =
      KaRxObjectImpl<MapTransformer, KaDbGeoCoordinateSystemTransformer>::createObject(&mercatorToLL);
  // The arrays still hold the four plane pairs. They must be replaced, not added to, or the check
  // of each pair against mercatorToLL would fail.
  KaDbGeoObservationMesh world(curved, KaGePoint2d(-2e6, 4e6), KaGePoint2d(2e6, 8e6), src, dst);
  ASSERT_GT(src.length(), 4u);
  EXPECT_LE(src.length(), KaDbGeoObservationMesh::kMaxPoints);
  ASSERT_EQ(src.length(), dst.length());
  for (unsigned i = 0; i < src.length(); ++i)
    EXPECT_EQ(dst[i], mercatorToLL(src[i])) << i;
  // The triangulation is a Delaunay one: no pair lies inside a triangle's circumcircle.
  for (const auto& f : world.faces())
    for (unsigned i = 0; i < src.length(); ++i)
    {
      const double dx = src[i].x - f.centre.x, dy = src[i].y - f.centre.y;
      // A triangle's own corners lie on its circle, so the small factor keeps rounding from
      // failing them.
      EXPECT_GE(dx * dx + dy * dy, f.radiusSqrd * (1 - 1e-9)) << i;
    }
  // It covers the extents: each triangle's centre goes to longitude/latitude and back to itself.
  KaDbGeoDataPtr p = KaDbGeoData::createObject();
  p->setMeshPointMaps(src, dst);
  // The running face count serves as the index of the next face, giving 0, 1, 2 and so on.
  for (const auto& f : world.faces())
    p->addMeshFace(p->numMeshFaces(), f.index[0], f.index[1], f.index[2]);
  ASSERT_EQ(p->updateTransformationMatrix(), eOk);
  for (const auto& f : world.faces())
  {
    // The mean of the corners is strictly inside its triangle, so no point here depends on how a
    // shared edge is handled.
    const KaGePoint2d centre((src[f.index[0]].x + src[f.index[1]].x + src[f.index[2]].x) / 3,
                             (src[f.index[0]].y + src[f.index[1]].y + src[f.index[2]].y) / 3);
    KaGePoint2d ll, back;
    ASSERT_EQ(p->meshTransformToLLA(centre, ll), eOk);
    ASSERT_EQ(p->meshTransformFromLLA(ll, back), eOk);
    EXPECT_NEAR(back.x, centre.x, 1e-6);
    EXPECT_NEAR(back.y, centre.y, 1e-6);
  }
}
} // namespace
