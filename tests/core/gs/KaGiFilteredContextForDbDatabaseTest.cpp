// Exporting a selection: the space block records open as drawables that draw only the set's members.
#include "KaRoundTripDbTest.h"
#include "KaDbDatabase.h"
#include "KaFilteredGiGeometry.h"
#include "KaGiFilteredContextForDbDatabase.h"
#include "KaGiFilteringDrawable.h"
#include "KaGiWorldDraw.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <set>
#include <vector>

namespace
{
// Opens the space block records of a drawing through a context that has a selection set, and
// checks that drawing them passes on only the set's members. The path runs from the filtering
// wrapper to the block's worldDraw(), from there to the geometry that the wrapper puts in between,
// and for members on to the list. DrawnList is both the world draw and its geometry, so what gets
// through ends up in one place. The last test uses the filtering geometry directly, with a set
// that cannot answer.
class MemberSet : public KaSelectionSet
{
public:
  bool isMember(KaDbStub* pId) const override { return members.count(pId) > 0; }
  // Membership goes by the stub of an object's id, so an object needs an id before it can be put
  // in.
  std::set<KaDbStub*> members;
};

// Where the drawn drawables arrive.
class DrawnList : public KaGiGeometry, public KaGiWorldDraw
{
public:
  // Primitives are ignored. By the convention of the drawing interface, false means that the
  // caller may go on.
  bool polyline(int, const KaGePoint3d*, const KaGeVector3d*) override { return false; }
  bool polygon(int, const KaGePoint3d*) override { return false; }
  bool circle(const KaGePoint3d&, double, const KaGeVector3d&) override { return false; }
  bool circularArc(const KaGePoint3d&, double, const KaGeVector3d&, const KaGeVector3d&, double) override { return false; }
  bool pushModelTransform(const KaGeMatrix3d&) override { return false; }
  bool popModelTransform() override { return false; }
  bool draw(const KaGiDrawable* pDrawable) override
  {
    // Notes the pointer and goes no deeper, so the drawable's own primitives are not asked for.
    drawn.push_back(pDrawable);
    return false;
  }
  // The interface wants a changeable geometry from a const call. The cast is valid because the
  // lists in the tests are not const objects.
  KaGiGeometry& geometry() const override { return *const_cast<DrawnList*>(this); }
  // Throws so that a drawing path that asks for traits fails visibly.
  KaGiSubEntityTraits& subEntityTraits() const override { throw KaError(eNotApplicable); }

  std::vector<const KaGiDrawable*> drawn;
};

// A block that draws its entities through its geometry, as a space's record does.
class Block : public KaGiDrawable
{
public:
  bool worldDraw(KaGiWorldDraw* pWd) const override
  {
    for (const KaGiDrawable* p : entities)
      pWd->geometry().draw(p);
    return true;
  }
  std::vector<const KaGiDrawable*> entities;
};

class FilteredContext : public KaRoundTripDbTest
{
protected:
  // Handed out by address to contexts and wrappers that the tests hold as locals, so it outlives
  // them.
  KaStaticRxObject<MemberSet> m_set;
};
} // namespace

TEST_F(FilteredContext, OnlyTheSpaceRecordsAreFilteredAndBothShareOneWrapper)
{
  // The flag exempts model space alone: paper space is wrapped in both rows.
  const struct
  {
    bool modelUnfiltered;
    bool modelFiltered;
  } cases[] = {{false, true}, {true, false}};
  for (const auto& c : cases)
  {
    KaSmartPtr<KaGiFilteredContextForDbDatabase> pContext =
        KaGiFilteredContextForDbDatabase::createObject(&m_set, c.modelUnfiltered);
    pContext->setDatabase(m_pDb.get(), true);
    EXPECT_EQ(pContext->getSelectionSet(), &m_set);
    const KaDbObjectId layer = m_pDb->getLayerZeroId();
    EXPECT_EQ(pContext->openDrawable(layer).get(), layer.openObject().get()) << "an ordinary object";
    // Both results are held at the same time, so equal addresses below mean one object and not
    // memory used again.
    KaRxObjectPtr pModel = pContext->openDrawable(m_pDb->getModelSpaceId());
    KaRxObjectPtr pPaper = pContext->openDrawable(m_pDb->getPaperSpaceId());
    EXPECT_EQ(dynamic_cast<KaGiFilteringDrawable*>(pModel.get()) != nullptr, c.modelFiltered);
    ASSERT_NE(dynamic_cast<KaGiFilteringDrawable*>(pPaper.get()), nullptr);
    if (c.modelFiltered)
      EXPECT_EQ(pModel.get(), pPaper.get()) << "one wrapper, made on the first open";
    else
      EXPECT_EQ(pModel.get(), m_pDb->getModelSpaceId().openObject().get());
  }
}

TEST_F(FilteredContext, ABlockDrawnThroughTheWrapperDrawsOnlyMembers)
{
  KaSmartPtr<KaTestObject> pIn = newObject();
  KaSmartPtr<KaTestObject> pOut = newObject();
  // Adding the object to the drawing gives it the id that the set is filled with below.
  m_pDb->addKaDbObject(pIn);
  m_pDb->addKaDbObject(pOut);
  m_set.members.insert(pIn->objectId());
  KaSmartPtr<Block> pBlock = KaRxObjectImpl<Block>::createObject();
  // The block keeps plain pointers; pIn and pOut hold the objects for as long as it draws.
  pBlock->entities = {pIn.get(), pOut.get()};
  KaSmartPtr<KaGiFilteringDrawable> pFiltering = KaRxObjectImpl<KaGiFilteringDrawable>::createObject(pBlock.get(), &m_set);
  DrawnList list;
  EXPECT_TRUE(pFiltering->worldDraw(&list));
  ASSERT_EQ(list.drawn.size(), 1u);
  EXPECT_EQ(list.drawn[0], pIn.get());
  // Unfiltered, both are drawn.
  DrawnList plain;
  pBlock->worldDraw(&plain);
  EXPECT_EQ(plain.drawn.size(), 2u);
}

TEST_F(FilteredContext, ASetThatCannotTellMembershipAnswersNotImplemented)
{
  // The plain base class has no membership test of its own. Its error must come out of draw(),
  // with the object neither drawn nor silently left out.
  KaStaticRxObject<KaSelectionSet> set;
  KaSmartPtr<KaTestObject> pObject = newObject();
  m_pDb->addKaDbObject(pObject);
  DrawnList list;
  KaFilteredGiGeometry geometry(list, &set);
  EXPECT_EQ(kaResultOf([&] { geometry.draw(pObject.get()); }), eNotImplementedYet);
}
