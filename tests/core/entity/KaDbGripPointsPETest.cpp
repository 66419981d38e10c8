/*
 * Attaches a grip-points extension to the test entity's class, looks it up through an entity and
 * calls it, then detaches it again. The second test calls an extension object directly, without
 * attaching it, to pin down what the base class answers for operations that a derived class does
 * not override. The extension lives on the test's stack while the class descriptor outlives it, so
 * attaching must be paired with detaching inside the test.
 */
#include "KaDbGripData.h"
#include "KaDbGripPointsPE.h"
#include "KaEntityFixture.h"
#include "KaGeMatrix3d.h"
#include "KaGeVector3d.h"
#include "KaStaticRxObject.h"

// The grip-points extension of an entity class: found through the entity's class, and each operation
// an application leaves alone answers 3 and touches nothing.
namespace
{
// Offers grips of parts only.
class PartGripsOnly : public KaDbGripPointsPE
{
public:
  KaResult getGripPointsAtSubentPath(const KaDbEntity*, const KaDbFullSubentPath& path, KaDbGripDataPtrArray& grips,
                                     double, int, const KaGeVector3d&, int) override
  {
    // The part's index becomes the x coordinate, so the caller can tell from the grip which path
    // arrived: index 4 gives the point (4, 0, 0).
    grips.append(KaDbGripDataPtr(new KaDbGripData({double(path.subentId().index()), 0, 0}, nullptr)));
    return eOk;
  }
};

using GripPointsPE = KaEntityTest;
} // namespace

TEST_F(GripPointsPE, IsFoundThroughTheEntitysClass)
{
  ASSERT_NE(KaDbGripPointsPE::desc(), nullptr);
  KaDbEntityPtr p = residentEntity();
  // Nothing is attached yet, so the lookup gives null, and a null entity is answered the same way
  // instead of being dereferenced.
  EXPECT_EQ(KaDbGripPointsPE::of(p.get()), nullptr);
  EXPECT_EQ(KaDbGripPointsPE::of(nullptr), nullptr);
  KaStaticRxObject<PartGripsOnly> ext;
  KaTestEntity::desc()->addX(KaDbGripPointsPE::desc(), &ext);
  ASSERT_EQ(KaDbGripPointsPE::of(p.get()), &ext);
  // The derived class declares no runtime class of its own, so it reports the base's descriptor,
  // the same one it is attached under.
  EXPECT_EQ(ext.isA(), KaDbGripPointsPE::desc());

  KaDbGripDataPtrArray grips;
  const KaDbFullSubentPath path(KaDbObjectIdArray(), KaDbSubentId(KaDb::kVertexSubentType, 4));
  EXPECT_EQ(KaDbGripPointsPE::of(p.get())->getGripPointsAtSubentPath(p.get(), path, grips, 1.0, 3,
                                                                     KaGeVector3d::kZAxis, 0),
            eOk);
  ASSERT_EQ(grips.length(), 1u);
  EXPECT_EQ(grips.first()->gripPoint(), KaGePoint3d(4, 0, 0));
  // Has to come before the extension goes out of scope, or the class would keep a pointer to a
  // dead object.
  KaTestEntity::desc()->delX(KaDbGripPointsPE::desc());
  EXPECT_EQ(KaDbGripPointsPE::of(p.get()), nullptr);
}

TEST_F(GripPointsPE, WhatIsLeftAloneAnswersNotImplementedYet)
{
  KaStaticRxObject<PartGripsOnly> ext;
  KaDbEntityPtr p = residentEntity();
  const KaDbFullSubentPath path(KaDbObjectIdArray(), KaDbSubentId(KaDb::kEdgeSubentType, 1));
  KaArray<KaDbFullSubentPath> paths;
  paths.append(path);
  KaArray<KaGePoint3d> points;
  KaDbGripDataPtrArray grips;
  KaDbVoidPtrArray appData;
  appData.append(nullptr);
  KaArray<int> indices;
  indices.append(0);
  const KaGeVector3d offset(1, 0, 0);
  const KaGeVector3d& dir = KaGeVector3d::kZAxis;

  EXPECT_EQ(ext.getGripPoints(p.get(), points), eNotImplementedYet);
  EXPECT_EQ(ext.moveGripPointsAt(p.get(), indices, offset), eNotImplementedYet);
  EXPECT_EQ(ext.getGripPoints(p.get(), grips, 1.0, 3, dir, 0), eNotImplementedYet);
  EXPECT_EQ(ext.moveGripPointsAt(p.get(), appData, offset, 0), eNotImplementedYet);
  EXPECT_EQ(ext.getStretchPoints(p.get(), points), eNotImplementedYet);
  EXPECT_EQ(ext.moveStretchPointsAt(p.get(), KaArray<int>(), offset), eNotImplementedYet);
  // The qualified name skips the override above, which would add a grip and answer eOk; the base's
  // own body is what is tested here.
  EXPECT_EQ(ext.KaDbGripPointsPE::getGripPointsAtSubentPath(p.get(), path, grips, 1.0, 3, dir, 0),
            eNotImplementedYet);
  EXPECT_EQ(ext.moveGripPointsAtSubentPaths(p.get(), paths, appData, offset, 0), eNotImplementedYet);
  EXPECT_EQ(ext.getOsnapPoints(p.get(), KaDb::kOsModeEnd, 0, {}, {}, KaGeMatrix3d::kIdentity, points),
            eNotImplementedYet);
  // The form with the insertion matrix asks the entity, which has no extension attached here.
  EXPECT_EQ(ext.getOsnapPoints(p.get(), KaDb::kOsModeEnd, 0, {}, {}, KaGeMatrix3d::kIdentity, points,
                               KaGeMatrix3d::kIdentity),
            eNotImplementedYet);
  // The same two arrays went through the calls above, so one stray append in any of them would
  // show here.
  EXPECT_TRUE(points.isEmpty());
  EXPECT_TRUE(grips.isEmpty());
}
