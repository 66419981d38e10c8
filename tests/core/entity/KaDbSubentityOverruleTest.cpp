/*
 * Puts subentity questions to a plain entity, to one with an overrule registered and to a block
 * reference, then builds graphics paths and draws stored graphics. The plain entity refuses, so
 * whatever appears in an output array comes from the overrule or from the reference. Overruling is
 * a global switch that the fixture turns off after each test, while overrules and extensions are
 * stack objects that the tests take off the class themselves.
 */
#include "KaDbBlockReference.h"
#include "KaDbEntityWithGrDataPE.h"
#include "KaDbGsPath.h"
#include "KaDbSubentityOverrule.h"
#include "KaEntityFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGiFastExtCalc.h"
#include "KaGiWorldDraw.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

// The subentity operations of an entity: their defaults on the base, their dispatch through the subentity
// overrules, a block reference's own answers, the graphics paths of subentities and stored graphics.
namespace
{
// Adds marker 42 and goes on; names its own part; counts what it is asked.
class MarkAll : public KaDbSubentityOverrule
{
public:
  bool appliesTo(const KaRxObject*) const override { return applies; }
  KaResult getGsMarkersAtSubentPath(const KaDbEntity* pSubject, const KaDbFullSubentPath& path,
                                    KaDbGsMarkerArray& markers) override
  {
    // One counter serves the three operations, so a row that puts each question once expects 3.
    ++asked;
    markers.append(42);
    return KaDbSubentityOverrule::getGsMarkersAtSubentPath(pSubject, path, markers);
  }
  KaResult getSubentPathsAtGsMarker(const KaDbEntity* pSubject, KaInt32 type, std::intptr_t marker,
                                    const KaGePoint3d& pick, const KaGeMatrix3d& view,
                                    KaArray<KaDbFullSubentPath>& paths, const KaDbObjectIdArray* pStack) override
  {
    ++asked;
    // The path holds no object ids, just a part built from the type and marker asked for. As the
    // base is not called, the chain ends here with eOk and the entity's own refusal is never
    // reached.
    paths.append(KaDbFullSubentPath(KaDbObjectIdArray(), KaDbSubentId(type, marker)));
    return eOk;
  }
  KaResult getCompoundObjectTransform(const KaDbEntity* pSubject, KaGeMatrix3d& xform) override
  {
    ++asked;
    return KaDbSubentityOverrule::getCompoundObjectTransform(pSubject, xform);
  }
  bool applies = true;
  int asked = 0;
};

// Draws one line for every entity of the class it is attached to.
class StoredLine : public KaDbEntityWithGrDataPE
{
public:
  bool worldDraw(const KaDbEntity*, KaGiWorldDraw* pWd) override
  {
    const KaGePoint3d points[] = {{1, 2, 0}, {3, 5, 0}};
    pWd->geometry().polyline(2, points);
    // The answer can be switched by a test, to see whether the entity passes it on to its caller.
    return answer;
  }
  bool answer = true;
};

class SubentOps : public KaEntityTest
{
protected:
  void TearDown() override
  {
    // Done here and not at the end of a test, because a failed ASSERT leaves the test early and
    // would otherwise carry the switch into the next one.
    KaRxOverrule::setIsOverruling(false);
    KaEntityTest::TearDown();
  }
  KaDbObjectId closedEntity()
  {
    KaDbEntityPtr p = residentEntity();
    const KaDbObjectId id = p->objectId();
    // The pointer is given up before the id is returned, so that a test or a block reference can
    // open the object afresh.
    p.release();
    return id;
  }
  static KaDbFullSubentPath pathOf(const KaDbObjectId& id, KaInt32 type, KaInt64 index)
  {
    KaDbObjectIdArray ids;
    ids.append(id);
    return KaDbFullSubentPath(ids, KaDbSubentId(type, index));
  }
};
} // namespace

TEST_F(SubentOps, ABaseEntityHasNoPartsOfItsOwn)
{
  KaDbEntityPtr p = residentEntity();
  const KaDbFullSubentPath path = pathOf(p->objectId(), 2, 1);
  KaArray<KaDbFullSubentPath> paths;
  paths.append(path);
  KaDbGsMarkerArray markers;
  EXPECT_EQ(p->getGsMarkersAtSubentPath(path, markers), eNotApplicable);
  EXPECT_TRUE(markers.isEmpty());
  EXPECT_TRUE(p->subentPtr(path).isNull());
  EXPECT_EQ(p->deleteSubentPaths(paths), eNotApplicable);
  EXPECT_EQ(p->addSubentPaths(paths), eNotApplicable);
  EXPECT_EQ(p->transformSubentPathsBy(paths, KaGeMatrix3d::kIdentity), eNotApplicable);
  KaString classId;
  EXPECT_EQ(p->getSubentClassId(path, &classId), eNotApplicable);
  KaGeExtents3d extents;
  EXPECT_EQ(p->getSubentPathGeomExtents(path, extents), eNotApplicable);
  KaGeMatrix3d xform;
  // A scaling by 3 is put in first, so that the identity found below proves the call resets the
  // matrix even though it answers eNotApplicable.
  xform.setToScaling(3.0);
  EXPECT_EQ(p->getCompoundObjectTransform(xform), eNotApplicable);
  EXPECT_EQ(xform, KaGeMatrix3d::kIdentity);
  KaArray<KaDbFullSubentPath> found;
  EXPECT_EQ(p->getSubentPathsAtGsMarker(2, 1, KaGePoint3d(), KaGeMatrix3d::kIdentity, found), eNotApplicable);
  EXPECT_TRUE(found.isEmpty());
}

TEST_F(SubentOps, TheOverrulesComeFirstWhileOverrulingIsOn)
{
  KaStaticRxObject<MarkAll> overrule;
  ASSERT_TRUE(KaDbSubentityOverrule::addOverrule(KaTestEntity::desc(), &overrule));
  KaDbEntityPtr p = residentEntity();
  const KaDbFullSubentPath path = pathOf(p->objectId(), 2, 1);
  const struct
  {
    const char* name;
    bool overruling;
    bool applies;
    std::size_t markers;
    std::size_t paths;
    int asked;
  } cases[] = {
      {"off: never asked", false, true, 0, 0, 0},
      {"on and applying: the overrule, then the entity's own", true, true, 1, 1, 3},
      {"on, not applying", true, false, 0, 0, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaRxOverrule::setIsOverruling(c.overruling);
    overrule.applies = c.applies;
    // The overrule is shared by the rows, so its count starts anew in each.
    overrule.asked = 0;
    KaDbGsMarkerArray markers;
    // The entity's own answer ends the chain either way.
    EXPECT_EQ(p->getGsMarkersAtSubentPath(path, markers), eNotApplicable);
    EXPECT_EQ(markers.length(), c.markers);
    KaArray<KaDbFullSubentPath> paths;
    // The result is left unchecked because it differs by row: the overrule answers eOk itself,
    // while the entity refuses when it is not asked.
    p->getSubentPathsAtGsMarker(2, 7, KaGePoint3d(), KaGeMatrix3d::kIdentity, paths);
    EXPECT_EQ(paths.length(), c.paths);
    KaGeMatrix3d xform;
    EXPECT_EQ(p->getCompoundObjectTransform(xform), eNotApplicable);
    EXPECT_EQ(overrule.asked, c.asked);
  }
  // The default of a fresh overrule, outside any dispatch, goes straight to the entity.
  KaStaticRxObject<MarkAll> fresh;
  KaDbGsMarkerArray markers;
  // The qualified name passes over the override, so no 42 is added and only the entity's refusal
  // is left.
  EXPECT_EQ(fresh.KaDbSubentityOverrule::getGsMarkersAtSubentPath(p.get(), path, markers), eNotApplicable);
  EXPECT_TRUE(markers.isEmpty());
  EXPECT_TRUE(KaDbSubentityOverrule::removeOverrule(KaTestEntity::desc(), &overrule));
}

TEST_F(SubentOps, ABlockReferencePassesPartsOnAndNamesItsOwnMarkers)
{
  const KaDbObjectId inner = closedEntity();
  KaDbBlockReferencePtr pNew = KaDbBlockReference::createObject();
  // Keeps the placement off the identity, so that the comparison with blockTransform at the end
  // means something.
  pNew->setPosition({5, 0, 0});
  const KaDbObjectId self = m_pDb->addKaDbObject(pNew.get());
  pNew = KaDbBlockReference::createObject();
  const KaDbObjectId other = m_pDb->addKaDbObject(pNew.get());
  // Both references must be let go before one of them is opened again by its id.
  pNew.release();
  // Open for read only: the reference opens the ids of the paths it is given, itself among them.
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(self.safeOpenObject(KaDb::kForRead).get());

  // Parts at a marker: the entity first on the stack answers.
  KaStaticRxObject<MarkAll> overrule;
  ASSERT_TRUE(KaDbSubentityOverrule::addOverrule(KaTestEntity::desc(), &overrule));
  KaRxOverrule::setIsOverruling(true);
  auto pathsAt = [&](const KaDbObjectIdArray* pStack) {
    KaArray<KaDbFullSubentPath> paths;
    const KaResult result =
        pInsert->getSubentPathsAtGsMarker(2, 3, KaGePoint3d(), KaGeMatrix3d::kIdentity, paths, pStack);
    // The result code and the number of paths go into one string, so that a single comparison
    // covers both: "0 1" is eOk with one path.
    return std::to_string(int(result)) + " " + std::to_string(paths.length());
  };
  KaDbObjectIdArray stack;
  // No stack and an empty stack are treated alike: there is no entity to pass the question to.
  EXPECT_EQ(pathsAt(nullptr), "5 0");
  EXPECT_EQ(pathsAt(&stack), "5 0");
  stack.append(KaDbObjectId());
  // A null id at the front has a code of its own, different from that of an empty stack.
  EXPECT_EQ(pathsAt(&stack), "21 0");
  stack[0] = other;
  // The second reference is not of the class the overrule is registered for, so nothing adds a
  // path.
  EXPECT_EQ(pathsAt(&stack), "5 0");
  stack[0] = inner;
  stack.append(self);
  // The stack is now inner, then self. The test entity in front is asked, and its overrule answers
  // with one path.
  EXPECT_EQ(pathsAt(&stack), "0 1");
  // Switched off and removed before the markers are looked at, or the overrule would add 42 to the
  // inner entity's answer.
  KaRxOverrule::setIsOverruling(false);
  EXPECT_TRUE(KaDbSubentityOverrule::removeOverrule(KaTestEntity::desc(), &overrule));

  // Markers of a path: its last entity's, or for the reference itself the index of a type 0 part.
  auto markersOf = [&](std::vector<KaDbObjectId> ids, KaInt32 type, KaInt64 index) {
    KaDbObjectIdArray array;
    for (const KaDbObjectId& id : ids)
      array.append(id);
    KaDbGsMarkerArray markers;
    const KaResult result = pInsert->getGsMarkersAtSubentPath(KaDbFullSubentPath(array, KaDbSubentId(type, index)), markers);
    std::string text = std::to_string(int(result));
    for (const std::intptr_t m : markers)
      text += " " + std::to_string(m);
    return text;
  };
  EXPECT_EQ(markersOf({}, 0, 1), "5");
  // The last id decides: it is null, so the valid id before it does not help.
  EXPECT_EQ(markersOf({self, KaDbObjectId()}, 0, 1), "21");
  // For the reference itself a type 0 part with index 7 gives marker 7. Index 0 succeeds too but
  // gives no marker, and type 2 is refused with 25.
  EXPECT_EQ(markersOf({self}, 0, 7), "0 7");
  EXPECT_EQ(markersOf({self}, 0, 0), "0");
  EXPECT_EQ(markersOf({self}, 2, 7), "25");
  // The part is of type 0, but the path ends in another reference, not in the one that is asked.
  EXPECT_EQ(markersOf({other}, 0, 7), "25");
  // The path ends in the inner entity, so the question goes there and its own refusal comes back.
  EXPECT_EQ(markersOf({self, inner}, 2, 1), "4");
  // A layer table is a database object but no entity, and gets the same code as an empty path.
  EXPECT_EQ(markersOf({m_pDb->getLayerTableId()}, 0, 1), "5");

  // The compound transform is the placement.
  KaGeMatrix3d xform;
  EXPECT_EQ(pInsert->getCompoundObjectTransform(xform), eOk);
  EXPECT_EQ(xform, pInsert->blockTransform());
}

TEST_F(SubentOps, APathOfSubentitiesIsTheChainUpToTheBlock)
{
  // Only the first is opened below; the other two serve by their ids alone.
  const KaDbObjectId a = closedEntity(), b = closedEntity(), c = closedEntity();
  KaDbEntityPtr p = KaDbEntity::cast(a.safeOpenObject(KaDb::kForRead).get());
  // One id: the owner (here none, the drawing's own) and the entity, with the marker on the leaf.
  KaDbGsPath one(pathOf(p->objectId(), 2, 1));
  EXPECT_EQ(one.numNodes(), 2);
  EXPECT_EQ(one.leaf().persistId(), KaDbGsPath::persistIdOf(p->objectId()));
  // The part's index in the path is 1, yet the marker is 0: it is not taken from the path and has
  // to be given separately.
  EXPECT_EQ(one.leaf().selectionMarker(), 0);
  ASSERT_NE(one.leaf().parent(), nullptr);
  EXPECT_EQ(one.leaf().parent()->persistId(), KaDbGsPath::persistIdOf(p->ownerId()));
  one.setMarker(9);
  EXPECT_EQ(one.leaf().selectionMarker(), 9);
  // Setting the marker touches the leaf only; the owner's node keeps 0.
  EXPECT_EQ(one.leaf().parent()->selectionMarker(), 0);

  // Three ids: four nodes, the last given the marker; clearing empties it for reuse.
  KaDbObjectIdArray ids;
  ids.append(a);
  ids.append(b);
  ids.append(c);
  KaDbGsPath three;
  three.set(KaDbFullSubentPath(ids, KaDbSubentId()), 5);
  // One node more than ids, as the owner of the first id is put in front.
  EXPECT_EQ(three.numNodes(), 4);
  EXPECT_EQ(three.leaf().persistId(), KaDbGsPath::persistIdOf(c));
  EXPECT_EQ(three.leaf().selectionMarker(), 5);
  EXPECT_EQ(three.leaf().parent()->persistId(), KaDbGsPath::persistIdOf(b));
  three.clear();
  EXPECT_TRUE(three.isEmpty());
  EXPECT_EQ(three.numNodes(), 0);
  // After clearing, nodes are added one by one, and no owner's node is put in by itself: a single
  // call gives a single node.
  three.addNode(b, 3);
  EXPECT_EQ(three.numNodes(), 1);

  // An empty path is refused.
  try
  {
    // The outer braces matter: with parentheses this would declare a function and construct
    // nothing.
    KaDbGsPath empty{KaDbFullSubentPath()};
    ADD_FAILURE() << "an empty path was taken";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidInput);
  }
  // A drawable without an id is named by itself.
  const KaDbGsPath transient(KaDbObjectId(), nullptr, KaDbObjectId());
  EXPECT_EQ(transient.leaf().persistId(), 0);
  EXPECT_EQ(transient.leaf().transientDrawable(), nullptr);
  // The null owner still gets its node, so the count is two even though neither node has an id.
  EXPECT_EQ(transient.numNodes(), 2);
}

TEST_F(SubentOps, StoredGraphicsAreDrawnThroughTheClassesExtension)
{
  ASSERT_NE(KaDbEntityWithGrDataPE::desc(), nullptr);
  KaDbEntityPtr p = newEntity();
  KaGeExtents3d extents;
  // Without the extension there is nothing to draw.
  EXPECT_EQ(p->getGeomExtents(extents), eNullExtents);
  KaStaticRxObject<StoredLine> stored;
  KaTestEntity::desc()->addX(KaDbEntityWithGrDataPE::desc(), &stored);
  EXPECT_EQ(p->getGeomExtents(extents), eOk);
  // The extents are those of the stored line from (1, 2, 0) to (3, 5, 0), so they can come only
  // from the extension's drawing.
  EXPECT_EQ(extents.minPoint(), KaGePoint3d(1, 2, 0));
  EXPECT_EQ(extents.maxPoint(), KaGePoint3d(3, 5, 0));
  KaGiFastExtCalc calc;
  stored.answer = false;
  // The entity returns the extension's answer as its own. Once the extension is taken off below,
  // the same call gives true again.
  EXPECT_FALSE(p->worldDraw(&calc));
  KaTestEntity::desc()->delX(KaDbEntityWithGrDataPE::desc());
  EXPECT_TRUE(p->worldDraw(&calc));
}
