/*
 * Checks how an entity's intersections and extents pass through the registered geometry overrules
 * and end at the intersection extension of its class. AddPoint stands for an overrule that adds
 * its own result and hands the call on, and Meets for an extension that answers with points
 * telling which form was called. While overruling is on, applicable overrules run in turn before
 * the entity's own answer. Bounding-box intersections go straight to the extension, and without
 * one the intersections answer eNotImplementedYet. Overrules and extensions are registered
 * globally, so a test that adds them must remove them before they go out of scope.
 */
#include "KaDbEntityIntersectionPE.h"
#include "KaDbGeometryOverrule.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGePlane.h"
#include "KaOverruleFixture.h"
#include "KaStaticRxObject.h"

// The intersections and extents of an entity through the geometry overrules, on to the intersection
// extension of its class; the box intersections and coordinate system no overrule takes.
namespace
{
// Adds a point of its own to every intersection and widens the extents; counts what it is asked.
class AddPoint : public KaDbGeometryOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return applies; }
  KaResult intersectWith(const KaDbEntity* pSubject, const KaDbEntity* pOther, KaDb::Intersect type,
                         KaArray<KaGePoint3d>& points, std::intptr_t thisMarker, std::intptr_t otherMarker) override
  {
    ++asked;
    // The point is added before the call is passed on, so it stays in the array even when the rest
    // of the chain answers with an error.
    points.append({9, 9, 9});
    // The qualified call to the base goes on to the next applicable overrule, or to the entity
    // when none is left. Leaving it out would end the chain here.
    return KaDbGeometryOverrule::intersectWith(pSubject, pOther, type, points, thisMarker, otherMarker);
  }
  KaResult intersectWith(const KaDbEntity* pSubject, const KaDbEntity* pOther, KaDb::Intersect type,
                         const KaGePlane& plane, KaArray<KaGePoint3d>& points, std::intptr_t thisMarker,
                         std::intptr_t otherMarker) override
  {
    ++asked;
    points.append({8, 8, 8});
    return KaDbGeometryOverrule::intersectWith(pSubject, pOther, type, plane, points, thisMarker, otherMarker);
  }
  KaResult getGeomExtents(const KaDbEntity* pSubject, KaGeExtents3d& extents) override
  {
    ++asked;
    extents.addPoint({-1, -1, -1});
    const KaResult result = KaDbGeometryOverrule::getGeomExtents(pSubject, extents);
    // The entity has no extents of its own and answers eNullExtents, but a point was added above,
    // so the extents are no longer empty. Other errors pass unchanged.
    return result == eNullExtents ? eOk : result;
  }
  bool applies = true;
  int asked = 0;
};

// Answers each operation with its own code, the markers added, and a point showing the form.
class Meets : public KaDbEntityIntersectionPE
{
public:
  KaResult intersectWith(const KaDbEntity*, const KaDbEntity*, KaDb::Intersect type, KaArray<KaGePoint3d>& points,
                         std::intptr_t thisMarker, std::intptr_t otherMarker) override
  {
    // The first coordinate tells the form: 1 and 2 are the plain and plane intersections, 3 and 4
    // the same for bounding boxes. The second is the intersection type and the third, where
    // markers are passed on, their sum.
    points.append({1, double(type), double(thisMarker + otherMarker)});
    return eOk;
  }
  KaResult intersectWith(const KaDbEntity*, const KaDbEntity*, KaDb::Intersect type, const KaGePlane&,
                         KaArray<KaGePoint3d>& points, std::intptr_t thisMarker, std::intptr_t otherMarker) override
  {
    points.append({2, double(type), double(thisMarker + otherMarker)});
    return eOk;
  }
  KaResult boundingBoxIntersectWith(const KaDbEntity*, const KaDbEntity*, KaDb::Intersect type,
                                    KaArray<KaGePoint3d>& points, std::intptr_t, std::intptr_t) override
  {
    points.append({3, double(type), 0});
    return eOk;
  }
  KaResult boundingBoxIntersectWith(const KaDbEntity*, const KaDbEntity*, KaDb::Intersect type, const KaGePlane&,
                                    KaArray<KaGePoint3d>& points, std::intptr_t, std::intptr_t) override
  {
    points.append({4, double(type), 0});
    return eOk;
  }
};

using GeometryOverrules = KaOverruleTest;
} // namespace

TEST_F(GeometryOverrules, TheOverrulesComeFirstWhileOverrulingIsOn)
{
  KaStaticRxObject<AddPoint> first;
  KaStaticRxObject<AddPoint> second;
  ASSERT_TRUE(addBoth(first, second));
  KaDbEntityPtr p = residentEntity();
  KaDbEntityPtr pOther = residentEntity();
  const KaGePlane plane;
  const struct
  {
    const char* name;
    bool overruling;
    bool firstApplies;
    // Two intersections are asked in each row, so two applicable overrules leave 2 x 2 = 4 points
    // and one leaves 2. The asked counters reach 3 because the extents are asked too.
    std::size_t points;
    KaResult extents;
    int firstAsked;
    int secondAsked;
  } cases[] = {
      {"off: never asked", false, true, 0, eNullExtents, 0, 0},
      {"on: both in turn, then the entity's own", true, true, 4, eOk, 3, 3},
      {"on, the first not applying: the second alone", true, false, 2, eOk, 0, 3},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    startRow(c, first, second);
    KaArray<KaGePoint3d> points;
    // Without an intersection extension the entity's own answer is 3; what the overrules added stays.
    EXPECT_EQ(p->intersectWith(pOther.get(), KaDb::kOnBothOperands, points), eNotImplementedYet);
    EXPECT_EQ(p->intersectWith(pOther.get(), KaDb::kExtendBoth, plane, points), eNotImplementedYet);
    EXPECT_EQ(points.length(), c.points);
    KaGeExtents3d extents;
    // With an overrule asked, the point it adds turns eNullExtents into eOk; with overruling off
    // the entity's own answer comes through.
    EXPECT_EQ(p->getGeomExtents(extents), c.extents);
    EXPECT_EQ(first.asked, c.firstAsked);
    EXPECT_EQ(second.asked, c.secondAsked);
  }
  EXPECT_TRUE(removeBoth(first, second));
}

TEST_F(GeometryOverrules, TheDefaultsOutsideADispatchGoToTheEntity)
{
  KaStaticRxObject<AddPoint> fresh;
  KaDbEntityPtr p = residentEntity();
  KaArray<KaGePoint3d> points;
  KaGeExtents3d extents;
  // Naming the base class skips AddPoint's overrides, so no point is added. No dispatch is running
  // either, and the default has to go to the entity itself instead of to a next overrule.
  EXPECT_EQ(fresh.KaDbGeometryOverrule::intersectWith(p.get(), p.get(), KaDb::kOnBothOperands, points, 0, 0),
            eNotImplementedYet);
  EXPECT_EQ(fresh.KaDbGeometryOverrule::intersectWith(p.get(), p.get(), KaDb::kOnBothOperands, KaGePlane(), points,
                                                      0, 0),
            eNotImplementedYet);
  EXPECT_EQ(fresh.KaDbGeometryOverrule::getGeomExtents(p.get(), extents), eNullExtents);
  EXPECT_TRUE(points.isEmpty());
}

TEST_F(GeometryOverrules, TheIntersectionExtensionOfTheClassAnswers)
{
  ASSERT_NE(KaDbEntityIntersectionPE::desc(), nullptr);
  EXPECT_EQ(KaDbEntityIntersectionPE::desc()->name(), KaString(L"KaDbEntityIntersectionPE"));
  EXPECT_EQ(KaDbEntityIntersectionPE::desc()->myParent(), KaRxObject::desc());
  EXPECT_TRUE(KaDbEntityIntersectionPE::pseudoConstructor().isNull());

  KaDbEntityPtr p = residentEntity();
  KaDbEntityPtr pOther = residentEntity();
  const KaGePlane plane;
  KaArray<KaGePoint3d> points;
  // Nothing is attached to the class yet, so the cast gives null and both box forms answer
  // eNotImplementedYet without adding points.
  EXPECT_TRUE(KaDbEntityIntersectionPE::cast(p.get()).isNull());
  EXPECT_EQ(p->boundingBoxIntersectWith(pOther.get(), KaDb::kOnBothOperands, points), eNotImplementedYet);
  EXPECT_EQ(p->boundingBoxIntersectWith(pOther.get(), KaDb::kOnBothOperands, plane, points), eNotImplementedYet);
  EXPECT_TRUE(points.isEmpty());

  KaStaticRxObject<Meets> ext;
  // The extension is attached to the class, not to one entity, so entities that already exist find
  // it too.
  KaTestEntity::desc()->addX(KaDbEntityIntersectionPE::desc(), &ext);
  EXPECT_EQ(KaDbEntityIntersectionPE::cast(p.get()).get(), &ext);
  EXPECT_EQ(p->intersectWith(pOther.get(), KaDb::kExtendThis, points, 3, 4), eOk);
  EXPECT_EQ(p->intersectWith(pOther.get(), KaDb::kExtendArg, plane, points, 5, 6), eOk);
  EXPECT_EQ(p->boundingBoxIntersectWith(pOther.get(), KaDb::kExtendBoth, points), eOk);
  EXPECT_EQ(p->boundingBoxIntersectWith(pOther.get(), KaDb::kOnBothOperands, plane, points), eOk);
  // A null other entity is refused before the extension is asked; the count of 4 below shows that
  // no fifth point was added.
  EXPECT_EQ(p->boundingBoxIntersectWith(nullptr, KaDb::kOnBothOperands, points), eInvalidInput);
  ASSERT_EQ(points.length(), 4u);
  // Plain form 1, kExtendThis as 1, and markers 3 + 4 = 7; the next point has the plane form 2,
  // kExtendArg as 2, and 5 + 6 = 11.
  EXPECT_EQ(points[0], KaGePoint3d(1, 1, 7));
  EXPECT_EQ(points[1], KaGePoint3d(2, 2, 11));
  EXPECT_EQ(points[2], KaGePoint3d(3, 3, 0));
  EXPECT_EQ(points[3], KaGePoint3d(4, 0, 0));
  // The extension is a local object and the class outlives it, so it must be detached before the
  // test ends or the class would keep a dangling pointer.
  KaTestEntity::desc()->delX(KaDbEntityIntersectionPE::desc());
}

TEST_F(GeometryOverrules, TheCoordinateSystemIsTheWorldsAndCollisionsAreSolid)
{
  KaDbEntityPtr p = residentEntity();
  // The matrix starts as a translation, so the identity found afterwards proves that getEcs
  // overwrote it and did not just leave it alone.
  KaGeMatrix3d ecs = KaGeMatrix3d::translation({1, 2, 3});
  p->getEcs(ecs);
  EXPECT_TRUE(ecs.isIdentity());
  EXPECT_EQ(p->collisionType(), KaDb::kCollisionTypeSolid);
}
