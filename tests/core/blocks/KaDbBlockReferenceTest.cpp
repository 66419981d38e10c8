// Block references: the world position over the plane point a normal keeps, the placement each annotation
// scale keeps, and the drawing flags.

#include "../tables/KaTablesFixture.h"
#include "KaDbAnnotScaleObjectContextData.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbEntityImpl.h"
#include "KaDbLayoutOperations.h"
#include "KaDbObjectContextCollection.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectContextManager.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaGePlane.h"
#include "KaResBuf.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool near(const KaGePoint3d& a, const KaGePoint3d& b)
{
  return a.distanceTo(b) <= 1e-9;
}

// A reference at (1, 2, 3) of the world: a new normal keeps the point in its plane, so the world position
// moves; a world position set under that normal is found again.
class BlockReference : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    KaDbBlkRefObjectContextData::rxInit();
  }
  void TearDown() override
  {
    KaDbBlkRefObjectContextData::rxUninit();
    KaTablesTest::TearDown();
  }
};

TEST_F(BlockReference, PositionIsInTheWorldAndANewNormalKeepsThePlanePoint)
{
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  pRef->setPosition(KaGePoint3d(1.0, 2.0, 3.0));
  EXPECT_TRUE(near(pRef->position(), KaGePoint3d(1.0, 2.0, 3.0)));
  // The plane of normal X has the world's Y as its x axis and the world's Z as its y axis.
  pRef->setNormal(KaGeVector3d(2.0, 0.0, 0.0));
  EXPECT_TRUE(near(pRef->position(), KaGePoint3d(3.0, 1.0, 2.0)));
  EXPECT_TRUE(near(KaDbBlockReferenceImpl::getImpl(pRef.get())->m_position, KaGePoint3d(1.0, 2.0, 3.0)));
  pRef->setPosition(KaGePoint3d(4.0, 5.0, 6.0));
  EXPECT_TRUE(near(pRef->position(), KaGePoint3d(4.0, 5.0, 6.0)));
  // The placement takes the base point to the world position, and the plane passes through it.
  KaGePoint3d base = KaGePoint3d::kOrigin;
  EXPECT_TRUE(near(base.transformBy(pRef->blockTransform()), KaGePoint3d(4.0, 5.0, 6.0)));
  // A reversed normal mirrors x and z of the plane point.
  KaDbBlockReferencePtr pReversed = KaDbBlockReference::createObject();
  pReversed->setPosition(KaGePoint3d(1.0, 2.0, 3.0));
  pReversed->setNormal(KaGeVector3d(0.0, 0.0, -1.0));
  EXPECT_TRUE(near(pReversed->position(), KaGePoint3d(-1.0, 2.0, -3.0)));
  KaDbBlkRefObjectContextDataPtr pData = KaDbBlkRefObjectContextData::createObject();
  pData->copyFrom(pReversed.get());
  EXPECT_TRUE(near(pData->positionInEcs(), KaGePoint3d(1.0, 2.0, 3.0)));
}

// A metric drawing with its tables, model space and layouts, an annotative block "B" and scales 1:1 and 1:2.
class AnnotativeReference : public KaTablesTest
{
protected:
  void SetUp() override
  {
    KaTablesTest::SetUp();
    KaDbBlkRefObjectContextData::rxInit();
    m_pDb->setMEASUREMENT(KaDb::kMetric);
    KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    kadbCreateStandardTables(m_pDb.get());
    KaDbBlockTablePtr pTable = addSpaceBlocks();
    createModelLayout(m_pDb.get(), m_pDb->getModelSpaceId());
    createPaperLayout(m_pDb.get(), m_pDb->getPaperSpaceId(), 1);
    KaDbRegAppTablePtr pApps = KaDbRegAppTable::cast(m_pDb->getRegAppTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbRegAppTableRecordPtr pApp = KaDbRegAppTableRecord::createObject();
    pApp->setName(KaString(L"AcadAnnotative"));
    pApps->add(pApp.get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"B"));
    m_block = pTable->add(pBlock.get());
    pTable.release();
    kadbAnnotationScaleAccess()->initializeRuntime(m_pDb.get());
    m_one = context(L"1:1");
    m_two = context(L"1:2");
  }
  void TearDown() override
  {
    m_pDb.release();
    KaDbBlkRefObjectContextData::rxUninit();
    KaTablesTest::TearDown();
  }
  KaDbObjectContextCollection* scales()
  {
    return kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  }
  KaDbObjectContextPtr context(const wchar_t* name) { return scales()->getContext(KaString(name)); }
  void makeAnnotative(bool on)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(m_block.safeOpenObject(KaDb::kForWrite).get());
    KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"AcadAnnotative"));
    KaResBufPtr pLast = pChain;
    auto add = [&](KaResBufPtr p) {
      pLast->setNext(p.get());
      pLast = p;
    };
    add(KaResBuf::newRb(1000, KaString(L"AnnotativeData")));
    add(KaResBuf::newRb(1002, KaString(L"{")));
    add(KaResBuf::newRb(1070, KaInt16(1)));
    add(KaResBuf::newRb(1070, KaInt16(on ? 1 : 0)));
    add(KaResBuf::newRb(1002, KaString(L"}")));
    pBlock->setXData(pChain.get());
  }
  KaDbBlkRefObjectContextDataPtr data(const KaDbObjectContextPtr& pContext, bool isDefault, const KaGePoint3d& at,
                                      double rotation, double scale)
  {
    KaDbBlkRefObjectContextDataPtr p = KaDbBlkRefObjectContextData::createObject();
    p->setContext(pContext.get());
    p->setIsDefault(isDefault);
    p->setPositionInEcs(at);
    p->setRotation(rotation);
    p->setScaleFactors(KaGeScale3d(scale, scale, scale));
    return p;
  }
  // A reference of "B" in model space at (1, 1, 0), with data for 1:1 (its own placement) and for 1:2.
  KaDbBlockReferencePtr reference()
  {
    KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
    KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pRef.get());
    pRef->setBlockTableRecord(m_block);
    pRef->setPosition(KaGePoint3d(1.0, 1.0, 0.0));
    kadbCreateContextDataManagerForEntity(pRef.get());
    auto pSub = std::make_unique<KaDbContextDataSubManager>(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
    pSub->addContextData(data(m_one, true, KaGePoint3d(1.0, 1.0, 0.0), 0.0, 1.0).get());
    pSub->addContextData(data(m_two, false, KaGePoint3d(5.0, 5.0, 0.0), 0.5, 2.0).get());
    EXPECT_EQ(KaDbEntityImpl::getImpl(pRef.get())->contextDataManager()->addSubManager(std::move(pSub)), eOk);
    return pRef;
  }
  KaDbBlkRefObjectContextDataPtr dataOf(const KaDbBlockReference* pRef, const KaDbObjectContextPtr& pContext)
  {
    KaDbContextDataSubManager* pSub =
        KaDbEntityImpl::getImpl(pRef)->contextDataManager()->getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
    return KaDbBlkRefObjectContextData::cast(pSub->getContextData(pContext.get()).get());
  }

  KaDbObjectId m_block;
  KaDbObjectContextPtr m_one, m_two;
};

// At the scale of its own placement the reference answers its fields; at another scale that scale's data,
// and a change goes to that data alone.
TEST_F(AnnotativeReference, PlacementFollowsTheScaleThatApplies)
{
  makeAnnotative(true);
  KaDbBlockReferencePtr pRef = reference();
  ASSERT_EQ(scales()->setCurrentContext(m_one.get()), eOk);
  EXPECT_TRUE(near(pRef->position(), KaGePoint3d(1.0, 1.0, 0.0)));
  EXPECT_EQ(pRef->rotation(), 0.0);

  ASSERT_EQ(scales()->setCurrentContext(m_two.get()), eOk);
  EXPECT_TRUE(near(pRef->position(), KaGePoint3d(5.0, 5.0, 0.0)));
  EXPECT_EQ(pRef->rotation(), 0.5);
  EXPECT_EQ(pRef->scaleFactors(), KaGeScale3d(2.0, 2.0, 2.0));
  KaGePoint3d base = KaGePoint3d::kOrigin;
  EXPECT_TRUE(near(base.transformBy(pRef->blockTransform()), KaGePoint3d(5.0, 5.0, 0.0)));
  pRef->setPosition(KaGePoint3d(7.0, 7.0, 0.0));
  pRef->setRotation(-0.5);
  EXPECT_TRUE(near(dataOf(pRef.get(), m_two)->positionInEcs(), KaGePoint3d(7.0, 7.0, 0.0)));
  EXPECT_NEAR(dataOf(pRef.get(), m_two)->rotation(), kTwoPi - 0.5, 1e-12);
  EXPECT_TRUE(near(KaDbBlockReferenceImpl::getImpl(pRef.get())->m_position, KaGePoint3d(1.0, 1.0, 0.0)));
  EXPECT_EQ(KaDbBlockReferenceImpl::getImpl(pRef.get())->m_rotation, 0.0);

  // Back at the own scale: a change goes to the fields and to the default data alike.
  ASSERT_EQ(scales()->setCurrentContext(m_one.get()), eOk);
  EXPECT_TRUE(near(pRef->position(), KaGePoint3d(1.0, 1.0, 0.0)));
  pRef->setPosition(KaGePoint3d(2.0, 3.0, 0.0));
  EXPECT_TRUE(near(KaDbBlockReferenceImpl::getImpl(pRef.get())->m_position, KaGePoint3d(2.0, 3.0, 0.0)));
  EXPECT_TRUE(near(dataOf(pRef.get(), m_one)->positionInEcs(), KaGePoint3d(2.0, 3.0, 0.0)));
  EXPECT_TRUE(near(dataOf(pRef.get(), m_two)->positionInEcs(), KaGePoint3d(7.0, 7.0, 0.0)));
}

// New factors of an annotative reference stand for scale 1: each scale's data gets them at its own size.
TEST_F(AnnotativeReference, ScaleFactorsAreKeptPerScale)
{
  makeAnnotative(true);
  KaDbBlockReferencePtr pRef = reference();
  ASSERT_EQ(scales()->setCurrentContext(m_one.get()), eOk);
  pRef->setScaleFactors(KaGeScale3d(4.0, 4.0, 4.0));
  double one = 0.0, two = 0.0;
  ASSERT_EQ(dataOf(pRef.get(), m_one)->getScale(one), eOk);
  ASSERT_EQ(dataOf(pRef.get(), m_two)->getScale(two), eOk);
  ASSERT_GT(two, 0.0);
  EXPECT_NEAR(KaDbBlockReferenceImpl::getImpl(pRef.get())->scale().sx, 4.0 / one, 1e-12);
  EXPECT_NEAR(dataOf(pRef.get(), m_one)->scaleFactors().sx, 4.0 / one, 1e-12);
  EXPECT_NEAR(dataOf(pRef.get(), m_two)->scaleFactors().sy, 4.0 / two, 1e-12);

  // A block that is not annotative: the factors are the reference's own, and no data changes.
  makeAnnotative(false);
  pRef->setScaleFactors(KaGeScale3d(3.0, 3.0, 3.0));
  EXPECT_EQ(pRef->scaleFactors(), KaGeScale3d(3.0, 3.0, 3.0));
  EXPECT_NEAR(dataOf(pRef.get(), m_two)->scaleFactors().sz, 4.0 / two, 1e-12);
}

// Drawing flags: a compound object always; with attributes and from an external reference when so.
TEST_F(AnnotativeReference, DrawingFlagsTellACompoundObject)
{
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pRef.get());
  EXPECT_EQ(pRef->setAttributes(nullptr) & 0x2024u, 0x4u);
  pRef->setBlockTableRecord(m_block);
  EXPECT_EQ(pRef->setAttributes(nullptr) & 0x2024u, 0x4u);
  KaDbBlockTableRecordImpl::getImpl(KaDbBlockTableRecord::cast(m_block.safeOpenObject().get()).get())
      ->setFlag(KaDbBlockTableRecordImpl::kXref, true);
  EXPECT_EQ(pRef->setAttributes(nullptr) & 0x2024u, 0x2004u);
}
} // namespace

#include "KaDbDwgClassMap.h"
#include "KaDbSequenceEnd.h"
#include "KaMemoryDxfFiler.h"

namespace
{
// Which polylines the hook was told of.
std::vector<KaDbObjectId> g_told;
void tell(KaDbEntity* pPolyline, KaDbSequenceEnd*)
{
  g_told.push_back(pPolyline->objectId());
}

// A marker read as a result-buffer list moves to the owner its group -2 names; when that owner is of the
// 2D polyline's class (here a stand-in class put in its slot), the polyline's hook is called once.
TEST_F(AnnotativeReference, ASequenceEndReadAsAListTellsTheTwoDimensionalPolylineItEnds)
{
  KaRxClass*& slot = g_kaDbRegistredDwgClasses[15];
  KaRxClass* const kept = slot;
  slot = KaDbBlockReference::desc();
  KaDbSequenceEnd::setPolylineHook(&tell);
  g_told.clear();
  const KaDbObjectId polyline = m_pDb->addKaDbObject(KaDbBlockReference::createObject().get());
  const KaDbObjectId other = m_pDb->addKaDbObject(KaDbSequenceEnd::createObject().get());
  auto read = [&](const KaDbObjectId& owner, KaDb::FilerType type) {
    KaDbSequenceEndPtr pEnd = KaDbSequenceEnd::createObject();
    m_pDb->addKaDbObject(pEnd.get());
    KaMemoryDxfFiler filer;
    filer.setFilerType(type);
    filer.setDatabase(m_pDb.get());
    KaMemoryDxfFilerBase::Group marker;
    marker.code = 100;
    marker.text = KaString(L"AcDbEntity");
    filer.groups.push_back(marker);
    KaMemoryDxfFilerBase::Group ownerGroup;
    ownerGroup.code = -2;
    ownerGroup.id = owner;
    filer.groups.push_back(ownerGroup);
    EXPECT_EQ(pEnd->dxfInFields(&filer), eOk);
    return pEnd->ownerId();
  };
  EXPECT_EQ(read(polyline, KaDb::kBagFiler), polyline);
  EXPECT_EQ(g_told, std::vector<KaDbObjectId>{polyline});
  EXPECT_EQ(read(other, KaDb::kBagFiler), other);
  EXPECT_EQ(g_told.size(), 1u);
  // Another kind of filer reads no owner and tells nobody.
  read(polyline, KaDb::kFileFiler);
  EXPECT_EQ(g_told.size(), 1u);
  KaDbSequenceEnd::setPolylineHook(nullptr);
  slot = kept;
}
} // namespace
