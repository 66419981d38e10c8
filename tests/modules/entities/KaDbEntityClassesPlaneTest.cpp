/*
 * Checks that an entity's optional plane part exists only while one of its values is off its
 * default, and that it follows the entity through closing, deep cloning, undo and a clone into a
 * second database. A table of rows gives each class a factory, a setter that switches the values
 * off and back, and a predicate that reads them again; the tests loop over that table. They read
 * the values through the public getters and look at the part itself through the impl's planar()
 * pointer, where null means that there is none.
 */
#include "KaDbArc.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbBlockReference.h"
#include "KaDbCircle.h"
#include "KaDbEntityImpl.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbLine.h"
#include "KaDbPolyline.h"
#include "KaDbText.h"
#include "KaEntityClassFixture.h"
#include "KaRxObjectImpl.h"

#include <cmath>

// The plane part of lines, circles, arcs, lightweight polylines, texts (attribute definitions too) and inserts (a normal alone): made only while a part is off its
// default, and carried wherever the entity's state goes.
namespace
{
// The functions take the base entity and cast inside, so the tests need no class names. The
// numbers in set and isOff of one row must agree, since isOff compares exactly.
struct PlaneRow
{
  const char* name;
  std::function<KaSmartPtr<KaDbEntity>()> make;
  // Sets every part the class has off its default (on = true) or back to it.
  std::function<void(KaDbEntity*, bool on)> set;
  std::function<bool(const KaDbEntity*)> isOff;
};

// Thickness and normal of a class's entity off their defaults (on) or back to them.
template <class T>
void setPlane(KaDbEntity* p, bool on, double thickness)
{
  KaSmartPtr<T> pEntity = T::cast(p);
  pEntity->setThickness(on ? thickness : 0.0);
  // Both directions are exact unit vectors, so normalizing cannot disturb their components and
  // planeOff may compare with ==.
  pEntity->setNormal(KaGeVector3d(0.0, 0.0, on ? -1.0 : 1.0));
}

template <class T>
bool planeOff(const T* p, double thickness)
{
  return p->thickness() == thickness && p->normal() == KaGeVector3d(0.0, 0.0, -1.0);
}

const std::vector<PlaneRow>& planeRows()
{
  // Built once, on the first call. The rows hold functions and no entities, so each make() gives a
  // fresh object and no state passes between tests.
  static const std::vector<PlaneRow> rows = {
      {"LINE", [] { return KaSmartPtr<KaDbEntity>(KaDbLine::createObject()); },
       [](KaDbEntity* p, bool on) { setPlane<KaDbLine>(p, on, 2.5); },
       [](const KaDbEntity* p) { return planeOff(KaDbLine::cast(p).get(), 2.5); }},
      {"CIRCLE",
       [] {
         KaSmartPtr<KaDbCircle> p = KaDbCircle::createObject();
         p->setRadius(3.0);
         // The base pointer needs a reference of its own, because p gives up its reference when
         // the lambda returns.
         return KaSmartPtr<KaDbEntity>(p.get());
       },
       [](KaDbEntity* p, bool on) { setPlane<KaDbCircle>(p, on, -1.5); },
       [](const KaDbEntity* p) { return planeOff(KaDbCircle::cast(p).get(), -1.5); }},
      {"ARC",
       [] {
         KaSmartPtr<KaDbArc> p = KaDbArc::createObject();
         p->setRadius(3.0);
         p->setEndAngle(1.0);
         return KaSmartPtr<KaDbEntity>(p.get());
       },
       [](KaDbEntity* p, bool on) { setPlane<KaDbArc>(p, on, 4.0); },
       [](const KaDbEntity* p) { return planeOff(KaDbArc::cast(p).get(), 4.0); }},
      {"LWPOLYLINE",
       [] {
         KaSmartPtr<KaDbPolyline> p = KaDbPolyline::createObject();
         p->addVertexAt(0, KaGePoint2d(0.0, 0.0));
         p->addVertexAt(1, KaGePoint2d(1.0, 1.0));
         return KaSmartPtr<KaDbEntity>(p.get());
       },
       [](KaDbEntity* p, bool on) {
         setPlane<KaDbPolyline>(p, on, 0.5);
         KaSmartPtr<KaDbPolyline> pPoly = KaDbPolyline::cast(p);
         // Both values go back to 0.0 with the rest: the tests expect planar() to be null after
         // set(p, false), so nothing may stay behind that keeps the part alive.
         pPoly->setElevation(on ? 7.0 : 0.0);
         pPoly->setConstantWidth(on ? 0.25 : 0.0);
       },
       [](const KaDbEntity* p) {
         const KaSmartPtr<KaDbPolyline> pPoly = KaDbPolyline::cast(p);
         double width = 0.0;
         return planeOff(pPoly.get(), 0.5) && pPoly->elevation() == 7.0 && pPoly->getConstantWidth(width) == eOk &&
                width == 0.25;
       }},
      {"TEXT",
       [] {
         KaSmartPtr<KaDbText> p = KaDbText::createObject();
         p->setTextString(L"plane");
         return KaSmartPtr<KaDbEntity>(p.get());
       },
       [](KaDbEntity* p, bool on) { setPlane<KaDbText>(p, on, 1.25); },
       [](const KaDbEntity* p) { return planeOff(KaDbText::cast(p).get(), 1.25); }},
      {"ATTDEF",
       [] {
         KaSmartPtr<KaDbAttributeDefinition> p = KaDbAttributeDefinition::createObject();
         p->setTag(L"TAG");
         return KaSmartPtr<KaDbEntity>(p.get());
       },
       [](KaDbEntity* p, bool on) { setPlane<KaDbAttributeDefinition>(p, on, 3.0); },
       [](const KaDbEntity* p) { return planeOff(KaDbAttributeDefinition::cast(p).get(), 3.0); }},
      {"INSERT", [] { return KaSmartPtr<KaDbEntity>(KaDbBlockReference::createObject()); },
       [](KaDbEntity* p, bool on) { KaDbBlockReference::cast(p)->setNormal(KaGeVector3d(0.0, 0.0, on ? -1.0 : 1.0)); },
       [](const KaDbEntity* p) { return KaDbBlockReference::cast(p)->normal() == KaGeVector3d(0.0, 0.0, -1.0); }},
  };
  return rows;
}

// The getters cannot tell a missing part from one that holds defaults, hence the look into the
// impl. The part belongs to the entity, so the pointer is good only while that part exists.
const KaDbEntityImpl::Planar* planeOf(const KaDbEntity* p)
{
  return KaDbEntityImpl::getImpl(p)->planar();
}

class PlaneTest : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    KaEntityClassTest::SetUp();
    m_model = kaTestModelSpace(m_pDb.get());
  }
  KaDbBlockTableRecordPtr model() { return KaDbBlockTableRecord::cast(m_model.safeOpenObject(KaDb::kForWrite).get()); }
  // The row's entity with its plane off its defaults, in model space.
  KaDbObjectId appendOff(const PlaneRow& row)
  {
    KaSmartPtr<KaDbEntity> pMade = row.make();
    row.set(pMade.get(), true);
    const KaDbObjectId id = model()->appendKaDbEntity(pMade.get());
    // Lets go of the entity after the append, so that the tests have to open it again through its
    // id.
    pMade.release();
    return id;
  }
  KaDbObjectId m_model;
};

// Takes each class through four states: fresh, defaults set again, values off, defaults once more.
// The part has to be absent, absent, present and absent.
TEST_F(PlaneTest, PartIsMadeOnlyWhenSetAndDroppedBackAtTheDefault)
{
  for (const PlaneRow& row : planeRows())
  {
    SCOPED_TRACE(row.name);
    KaSmartPtr<KaDbEntity> p = row.make();
    EXPECT_EQ(planeOf(p.get()), nullptr);
    row.set(p.get(), false);
    EXPECT_EQ(planeOf(p.get()), nullptr) << "defaults set again make nothing";
    row.set(p.get(), true);
    ASSERT_NE(planeOf(p.get()), nullptr);
    EXPECT_TRUE(row.isOff(p.get()));
    row.set(p.get(), false);
    EXPECT_EQ(planeOf(p.get()), nullptr);
  }
  // Bits decide: a thickness of -0.0 is kept as it is, to be written back as read.
  KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
  pLine->setThickness(-0.0);
  ASSERT_NE(planeOf(pLine.get()), nullptr);
  // -0.0 == 0.0 is true, so a comparison would not notice a lost sign.
  EXPECT_TRUE(std::signbit(pLine->thickness()));
}

TEST_F(PlaneTest, PartSurvivesCloseCopyAndUndo)
{
  for (const PlaneRow& row : planeRows())
  {
    SCOPED_TRACE(row.name);
    const KaDbObjectId id = appendOff(row);

    // Closed and opened again.
    EXPECT_TRUE(row.isOff(KaDbEntity::cast(id.safeOpenObject().get()).get()));

    // A deep copy into the same block.
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    pMapping->setOrigDb(m_pDb.get());
    KaDbObjectPtr pClone = id.safeOpenObject()->deepClone(*pMapping, model().get(), true);
    ASSERT_FALSE(pClone.isNull());
    EXPECT_TRUE(row.isOff(KaDbEntity::cast(pClone.get()).get()));
    // Equal pointers would mean that source and clone share one part, and a change to one would
    // show in the other.
    EXPECT_NE(planeOf(KaDbEntity::cast(pClone.get()).get()), planeOf(KaDbEntity::cast(id.safeOpenObject().get()).get()));

    // Back to the defaults and undone: the part comes back with its values.
    m_pDb->disableUndoRecording(false);
    // The record opens after the append and the clone, so undo() takes back the reset to the
    // defaults alone.
    m_pDb->startUndoRecord();
    row.set(KaDbEntity::cast(id.safeOpenObject(KaDb::kForWrite).get()).get(), false);
    // Without this check the undo below could pass although the part had never gone away.
    EXPECT_EQ(planeOf(KaDbEntity::cast(id.safeOpenObject().get()).get()), nullptr);
    m_pDb->undo();
    KaDbEntityPtr pAfter = KaDbEntity::cast(id.safeOpenObject().get());
    EXPECT_TRUE(row.isOff(pAfter.get()));
    EXPECT_NE(planeOf(pAfter.get()), nullptr);
    m_pDb->disableUndoRecording(true);
  }
}

// A copy into another drawing (wblock) carries the part.
TEST_F(PlaneTest, PartSurvivesACopyIntoAnotherDrawing)
{
  KaDbDatabasePtr pDest = newDatabase();
  const KaDbObjectId destModel = kaTestModelSpace(pDest.get());
  for (const PlaneRow& row : planeRows())
  {
    SCOPED_TRACE(row.name);
    const KaDbObjectId id = appendOff(row);
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    pMapping->setOrigDb(m_pDb.get());
    // The mapping names both databases here, while the deep copy above stays in one drawing and
    // names only its source.
    pMapping->setDestDb(pDest.get());
    pMapping->setDeepCloneContext(KaDb::kDcWblock);
    KaDbObjectPtr pOwner = destModel.safeOpenObject(KaDb::kForWrite);
    KaDbObjectPtr pClone = id.safeOpenObject()->wblockClone(*pMapping, pOwner.get(), true);
    ASSERT_FALSE(pClone.isNull());
    EXPECT_TRUE(row.isOff(KaDbEntity::cast(pClone.get()).get()));
  }
}
} // namespace
