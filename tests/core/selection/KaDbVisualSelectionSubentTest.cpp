// A visual selection that asks the picked entities for their parts: each part drawn under a graphics marker
// answers with its subentity paths, inside block references with the references in front.
#include "KaCoreFixture.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbSelectionSet.h"
#include "KaDbSelectionSetIterator.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbVisualSelection.h"
#include "KaGiWorldDraw.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
using V = KaDbVisualSelection;

// Two edges: (0, 0)-(10, 0) under marker 1, (10, 0)-(10, 10) under marker 2. With parts on it answers
// edges (type 2) at those markers, and notes what it was asked.
class KaMarkedShape : public KaDbEntity
{
public:
  // Filled by SetUp and cleared by TearDown, so desc() and isA() return a usable class only while
  // a test of the fixture runs.
  static inline KaRxClass* g_pDesc = nullptr;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaMarkedShape), kKaRxObjAttach);
  }
  bool subWorldDraw(KaGiWorldDraw* pWd) const override
  {
    const KaGePoint3d first[] = {{0, 0, 0}, {10, 0, 0}};
    const KaGePoint3d second[] = {{10, 0, 0}, {10, 10, 0}};
    // The marker applies to the geometry drawn after it, so it has to be set before each polyline.
    // Without the second call both edges would be drawn under marker 1 and could not be told apart
    // by a pick.
    pWd->subEntityTraits().setSelectionMarker(1);
    pWd->geometry().polyline(2, first);
    pWd->subEntityTraits().setSelectionMarker(2);
    pWd->geometry().polyline(2, second);
    return true;
  }
  KaResult subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker, const KaGePoint3d&, const KaGeMatrix3d&,
                                       KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbObjectIdArray* pStack) const override
  {
    // Noted before any of the returns below, so types that get no path are in the log as well.
    // That is what lets a test see the 5 that was tried before the 2.
    s_asked.push_back(type);
    // Without parts the answer is eNotApplicable, which differs from the eOk with no paths given
    // for a wrong type or marker. The empty stack is turned away here too, because first() below
    // needs an element.
    if (!parts || !pStack || pStack->isEmpty())
      return eNotApplicable;
    if (type != 2 || (marker != 1 && marker != 2))
      return eOk;
    // The path holds the shape's own id alone, even when the shape sits in a block. The insert in
    // front of "path:insert:inner/2:1" therefore comes from the selection, and only with
    // kNestedEntities: without that flag the same edge reads "path:inner/2:1".
    KaDbObjectIdArray ids;
    ids.append(pStack->first());
    paths.append(KaDbFullSubentPath(ids, KaDbSubentId(2, marker)));
    return eOk;
  }
  bool parts = true;
  // Static because the tests hold ids, not the shape objects; it is shared by all shapes and
  // outlives a test, hence the clearing in SetUp.
  static inline std::vector<KaInt32> s_asked;
};

// A block reference that draws a line of its own under marker 7.
class KaMarkedInsert : public KaDbBlockReference
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new KaMarkedInsert), kKaRxObjAttach);
  }
  // Draws only this line and nothing of a block, in place of the base class's drawing. The class
  // adds no answer for subentity paths, so marker 7 is all that a pick can learn from it.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override
  {
    const KaGePoint3d line[] = {{60, 0, 0}, {70, 0, 0}};
    pWd->subEntityTraits().setSelectionMarker(7);
    pWd->geometry().polyline(2, line);
    return true;
  }
};

class VisualSubents : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // Both classes are registered before a drawing exists, since addShape and the last test create
    // their entities through these descriptors.
    KaMarkedShape::g_pDesc = newKaRxClass(L"KaMarkedShape", KaDbEntity::desc(), &KaMarkedShape::pseudoConstructor, 0,
                                          0, 0, L"MARKEDSHAPE", L"Tests");
    KaMarkedInsert::g_pDesc = newKaRxClass(L"KaMarkedInsert", KaDbBlockReference::desc(),
                                           &KaMarkedInsert::pseudoConstructor, 0, 0, 0, L"MARKEDINSERT", L"Tests");
    KaMarkedShape::s_asked.clear();
    m_pDb = m_host.createDatabase(true);
    KaDbViewportTablePtr pTable =
        KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbViewportTableRecordPtr pView = KaDbViewportTableRecord::createObject();
    pView->setName(KaString(L"Look"));
    // Centre (30, 0) with a height and width of 100 shows x from -20 to 80 and y from -50 to 50.
    // That takes in the shape at 0 to 10, the insert at 40 to 50 and the marked line at 60 to 70;
    // geometry added for a new test should stay inside it.
    pView->setCenterPoint(KaGePoint2d(30, 0));
    pView->setHeight(100);
    pView->setWidth(100);
    m_view = pTable->add(pView.get());
  }
  void TearDown() override
  {
    // The drawing goes first, because its entities still answer isA() with the descriptors deleted
    // below.
    m_pDb.release();
    deleteKaRxClass(KaMarkedInsert::g_pDesc);
    KaMarkedInsert::g_pDesc = nullptr;
    deleteKaRxClass(KaMarkedShape::g_pDesc);
    KaMarkedShape::g_pDesc = nullptr;
    KaCoreTest::TearDown();
  }
  KaDbObjectId addShape(const KaDbObjectId& owner, bool parts)
  {
    KaSmartPtr<KaMarkedShape> p(KaMarkedShape::desc()->create());
    // Set before the shape joins the block, while it is still at hand here; callers get only the
    // id.
    p->parts = parts;
    return KaDbBlockTableRecord::cast(owner.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
  }
  // A block holding a shape with parts and one without, inserted at (40, 0).
  void addInsert()
  {
    KaDbBlockTablePtr pBlocks = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pDefinition = KaDbBlockTableRecord::createObject();
    pDefinition->setName(L"Marked");
    const KaDbObjectId block = pBlocks->add(pDefinition.get());
    // addShape opens this same block for write by its id, so the definition and the table are let
    // go before it is called.
    pDefinition.release();
    pBlocks.release();
    // Both shapes have the same geometry, so in the drawing their edges coincide: (40, 0)-(50, 0)
    // and (50, 0)-(50, 10). The order matters as well, since the window cases expect the inner
    // shape's paths ahead of the plain one's.
    m_inner = addShape(block, true);
    m_plain = addShape(block, false);
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(block);
    pInsert->setPosition(KaGePoint3d(40, 0, 0));
    m_insert = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())
                   ->appendKaDbEntity(pInsert.get());
  }
  std::string nameOf(const KaDbObjectId& id) const
  {
    if (id == m_shape)
      return "shape";
    if (id == m_inner)
      return "inner";
    if (id == m_plain)
      return "plain";
    if (id == m_insert)
      return "insert";
    if (id == m_marked)
      return "marked";
    // An entity that no member stands for still shows up in the result, so a comparison fails
    // instead of passing over it.
    return "?";
  }
  // Each member as its name, or "path:names/type:marker" for each of its paths.
  std::vector<std::string> pick(std::vector<KaGePoint3d> points, int mode, int flags)
  {
    // A point pick passes one point, a window two opposite corners. The names come out in the
    // order of the set, and the tests compare that order too.
    KaDbSelectionSetPtr pSet = KaDbSelectionSet::select(m_view, int(points.size()), points.data(), mode, flags, nullptr);
    std::vector<std::string> out;
    for (KaDbSelectionSetIteratorPtr it = pSet->newIterator(); !it->done(); it->next())
    {
      // A member with paths is listed by its paths alone; the loop below does not run for one
      // without.
      if (it->subentCount() == 0)
        out.push_back(nameOf(it->objectId()));
      for (int i = 0; i < it->subentCount(); ++i)
      {
        KaDbFullSubentPath path;
        it->getSubentity(i, path);
        std::string text = "path";
        for (const KaDbObjectId& id : path.objectIds())
          text += ":" + nameOf(id);
        // A path to a whole entity ends in 0:0, as in "path:shape/0:0", while the first edge of
        // the shape gives 2:1.
        text += "/" + std::to_string(path.subentId().type()) + ":" + std::to_string(path.subentId().index());
        out.push_back(text);
      }
    }
    return out;
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_view, m_shape, m_inner, m_plain, m_insert, m_marked;
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(VisualSubents, PickedPartsAnswerWithTheirPathsAtTheirMarkers)
{
  m_shape = addShape(m_pDb->getModelSpaceId(), true);
  addInsert();
  // All cases run on one drawing with the shape at x 0 to 10 and the insert at 40 to 50, far
  // enough apart that a pick or window meets just one of them. Each case differs only in points,
  // mode and flags.
  const struct
  {
    const char* name;
    std::vector<KaGePoint3d> points;
    int mode;
    int flags;
    Names want;
  } cases[] = {
      {"a pick on the first edge", {{5, 0, 0}}, V::kPoint, V::kEnableSubents, {"path:shape/2:1"}},
      {"a pick on the second edge", {{10, 5, 0}}, V::kPoint, V::kEnableSubents, {"path:shape/2:2"}},
      {"a window over the shape takes both edges", {{-1, -1, 0}, {11, 11, 0}}, V::kWindow, V::kEnableSubents,
       {"path:shape/2:1", "path:shape/2:2"}},
      {"without subentities the shape as a whole", {{5, 0, 0}}, V::kPoint, 0, {"shape"}},
      {"an edge inside the insert, the insert in front", {{45, 0, 0}}, V::kPoint,
       V::kEnableSubents | V::kNestedEntities, {"path:insert:inner/2:1"}},
      {"subentities alone leave out the insert", {{45, 0, 0}}, V::kPoint, V::kEnableSubents,
       {"path:inner/2:1"}},
      {"nothing under the pick", {{5, 30, 0}}, V::kPoint, V::kEnableSubents, {}},
      {"a window over the insert: the edges, and a whole path for the entity without parts",
       {{39, -1, 0}, {51, 11, 0}}, V::kWindow, V::kEnableSubents | V::kNestedEntities,
       {"path:insert:inner/2:1", "path:insert:inner/2:2", "path:insert:plain/0:0"}},
      {"with nesting alone, each entity once whatever its markers", {{39, -1, 0}, {51, 11, 0}}, V::kWindow,
       V::kNestedEntities, {"path:insert:inner/0:0", "path:insert:plain/0:0"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pick(c.points, c.mode, c.flags), c.want);
  }
  // Types are tried 5, then 2, where the shape answers.
  KaMarkedShape::s_asked.clear();
  // The names are not needed here, only the log. Type 5 gets eOk without a path, so the selection
  // goes on to 2, which gives the edge and ends the search.
  pick({{5, 0, 0}}, V::kPoint, V::kEnableSubents);
  EXPECT_EQ(KaMarkedShape::s_asked, (std::vector<KaInt32>{5, 2}));
  // The paths carry the call's method.
  const KaGePoint3d at[] = {{5, 0, 0}};
  // Called directly because pick() returns only text, and the method has to be read from the
  // iterator.
  KaDbSelectionSetPtr pSet = KaDbSelectionSet::select(m_view, 1, at, V::kPoint, V::kEnableSubents, nullptr);
  KaDbSelectionSetIteratorPtr it = pSet->newIterator();
  ASSERT_FALSE(it->done());
  const auto* pMethod = dynamic_cast<const KaDbVisualSelection*>(it->method().get());
  ASSERT_NE(pMethod, nullptr);
  EXPECT_EQ(pMethod->mode(), V::kPoint);
}

TEST_F(VisualSubents, AnEntityWithoutPartsGivesNothingOrWithNestingItsWholePath)
{
  // Added alone at first, so the pick at (50, 5) can meet only the two shapes in the block. The
  // plain one answers eNotApplicable and leaves no trace in the result.
  addInsert();
  // The plain shape lies on the inner one: a pick at its second edge meets both; a window only the block.
  EXPECT_EQ(pick({{50, 5, 0}}, V::kPoint, V::kEnableSubents), (Names{"path:inner/2:2"}));
  m_shape = addShape(m_pDb->getModelSpaceId(), false);
  EXPECT_EQ(pick({{5, 0, 0}}, V::kPoint, V::kEnableSubents), Names{});
  EXPECT_EQ(pick({{5, 0, 0}}, V::kPoint, V::kEnableSubents | V::kNestedEntities), (Names{"path:shape/0:0"}));
}

TEST_F(VisualSubents, APickedBlockReferenceWithoutPartsGivesItsMarker)
{
  // No block is set for this reference; its own line from (60, 0) to (70, 0) is what the picks
  // below aim at.
  KaSmartPtr<KaMarkedInsert> p(KaMarkedInsert::desc()->create());
  m_marked = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())
                 ->appendKaDbEntity(p.get());
  // The new entity is let go before the selection has to open it, as addShape does for its shape
  // on returning.
  p.release();
  // Type 0 says that no part was named, and the index carries the marker the line was drawn under.
  // The window that follows encloses the whole line, so its empty result is not a miss.
  EXPECT_EQ(pick({{65, 0, 0}}, V::kPoint, V::kEnableSubents), (Names{"path:marked/0:7"}));
  // Only a pick falls back on the marker.
  EXPECT_EQ(pick({{59, -1, 0}, {71, 1, 0}}, V::kWindow, V::kEnableSubents), Names{});
}
