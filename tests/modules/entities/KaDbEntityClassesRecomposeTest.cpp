// What an older version's save took apart, put together again: a block reference decomposed per annotation
// scale (by its audit and through the drawing's recompose set), and a hatch an R12 save kept as an insert.

#include "KaDbAnnotationScale.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbEntityImpl.h"
#include "KaDbHatch.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbObjectContextCollectionIterator.h"
#include "KaDbObjectContextManager.h"
#include "KaDbObjectContextPE.h"
#include "KaDbRecomposeSet.h"
#include "KaDbXrecord.h"
#include "KaEntityClassFixture.h"
#include "KaXRefLayerPropertyOverride.h"

namespace
{
class Recompose : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    if (!KaDbAnnotativeObjectPE::desc() || !KaDbObjectContextPE::desc())
      GTEST_SKIP() << "the core's annotation classes are not started in this fixture";
    m_space = kaTestModelSpace(m_pDb.get());
    if (KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId().isNull())
      KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    kadbInitializeAnnotationScales(m_pDb.get());
    kadbAnnotationScaleAccess()->initializeRuntime(m_pDb.get());
    kadbRegisterApplication(m_pDb.get(), KaString(L"AcadAnnotativeDecomposition"));
    kaRegisterLinkedEntitiesModule();
    ASSERT_NE(karxSafeLoadApp(KaDbEntitiesModule::kModuleName), nullptr);
    // A scale other than the current one, which a decomposed copy's layer stands for.
    KaDbObjectContextCollection* pScales =
        kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
    ASSERT_NE(pScales, nullptr);
    for (auto it = pScales->newIterator(); !it->done() && m_pHalf.isNull(); it->next())
    {
      KaSmartPtr<KaDbAnnotationScale> p = KaDbAnnotationScale::cast(it->getContext().get());
      double ratio = 0.0;
      if (!p.isNull() && p->getScale(ratio) == eOk && ratio > 0.0 && ratio != 1.0)
        m_pHalf = p;
    }
    ASSERT_FALSE(m_pHalf.isNull());
    m_walls = layer(L"Walls");
    m_perScale = layer(L"Walls_1");
    KaDbObjectPtr pLayer = m_perScale.safeOpenObject(KaDb::kForWrite);
    pLayer->setXData(decomposition().get());
    pLayer->createExtensionDictionary();
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pLayer->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    KaDbXrecordPtr pInfo = KaDbXrecord::createObject();
    pDict->setAt(KaString(L"ASDK_XREC_ANNO_SCALE_INFO"), pInfo.get());
    KaResBufPtr pChain = KaResBuf::newRb(340, m_pHalf->record().m_scaleId);
    pChain->setNext(KaResBuf::newRb(340, m_walls).get());
    ASSERT_EQ(pInfo->setFromRbChain(pChain.get(), m_pDb.get()), eOk);
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"Door"));
    m_block = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
  }
  KaDbObjectId layer(const wchar_t* name)
  {
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    p->setName(KaString(name));
    return KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get())->add(p.get());
  }
  // Marks an annotative object's older form as such.
  static KaResBufPtr decomposition()
  {
    std::vector<KaResBufPtr> items = {KaResBuf::newRb(1001, KaString(L"AcadAnnotativeDecomposition")),
                                      KaResBuf::newRb(1000, KaString(L"AnnotativeData")),
                                      KaResBuf::newRb(1002, KaString(L"{")),
                                      KaResBuf::newRb(1070, KaInt16(1)),
                                      KaResBuf::newRb(1070, KaInt16(1)),
                                      KaResBuf::newRb(1002, KaString(L"}"))};
    for (std::size_t i = 1; i < items.size(); ++i)
      items[i - 1]->setNext(items[i].get());
    return items.front();
  }
  // A reference on the per-scale layer, decomposed as an older save leaves it, listed for recomposing.
  KaDbObjectId decomposedReference()
  {
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    p->setBlockTableRecord(m_block);
    const KaDbObjectId id =
        KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
    p->setLayer(m_perScale);
    p->setXData(decomposition().get());
    KaDbDatabaseFiling(m_pDb.get()).recomposeSet().add(id);
    return id;
  }
  bool hasHalf(const KaDbEntity* p) const
  {
    return KaDbObjectContextPE::of(p)->hasContext(p, m_pHalf.get());
  }

  KaDbObjectId m_space, m_walls, m_perScale, m_block;
  KaSmartPtr<KaDbAnnotationScale> m_pHalf;
};

// Fixing, the audit moves the reference back to its layer with the scale's context and drops what marked
// its older form; a second audit finds nothing left to do. Not fixing, it changes nothing.
TEST_F(Recompose, AuditComposesADecomposedReference)
{
  const KaDbObjectId id = decomposedReference();
  for (bool fix : {false, true, true})
  {
    KaDbAuditInfo info;
    info.setFixErrors(fix);
    KaDbEntityPtr p = KaDbEntity::cast(id.safeOpenObject(fix ? KaDb::kForWrite : KaDb::kForRead).get());
    KaDbBlockReferenceImpl::getImpl(KaDbBlockReference::cast(p.get()).get())->audit(&info);
    EXPECT_EQ(p->layerId(), fix ? m_walls : m_perScale) << fix;
    EXPECT_EQ(p->xData(L"AcadAnnotativeDecomposition").isNull(), fix) << fix;
    EXPECT_EQ(hasHalf(p.get()), fix) << fix;
    EXPECT_EQ(KaDbDatabaseFiling(m_pDb.get()).recomposeSet().has(id), !fix) << fix;
  }
  EXPECT_FALSE(logged(KaString(L"module was not found")));
}

// The recompose set's objects are put together; an id that does not open is passed over.
TEST_F(Recompose, RecomposeSetOfTheDrawing)
{
  const KaDbObjectId id = decomposedReference();
  KaDbXrecordPtr pOther = KaDbXrecord::createObject();
  const KaDbObjectId other = m_pDb->addKaDbObject(pOther.get());
  pOther.release();
  other.safeOpenObject(KaDb::kForWrite)->erase();
  KaDbDatabaseFiling(m_pDb.get()).recomposeSet().add(other);
  kadbComposeAnnotativeObjects(m_pDb.get());
  KaDbEntityPtr p = KaDbEntity::cast(id.safeOpenObject().get());
  EXPECT_EQ(p->layerId(), m_walls);
  EXPECT_TRUE(hasHalf(p.get()));
  EXPECT_TRUE(KaDbEntityImpl::getImpl(p.get())->isAnnotativeByXdata());
}

KaDbHatch::Loop squareLoop(double size)
{
  KaDbHatch::Loop loop;
  loop.type = KaDbHatch::kExternal | KaDbHatch::kPolyline;
  loop.vertices = {{0, 0}, {size, 0}, {size, size}, {0, size}};
  loop.bulges.assign(4, 0.0);
  return loop;
}

// The section an R12 save puts on a hatch's insert gives the hatch back; data of another form give none.
TEST_F(Recompose, HatchOutlineSection)
{
  KaDbHatchPtr pHatch = KaDbHatch::createObject();
  ASSERT_EQ(pHatch->appendLoop(squareLoop(4.0)), eOk);
  KaDbHatch::Loop circle;
  circle.type = 0;
  KaDbHatch::Edge arc;
  arc.type = KaDbHatch::kCirArc;
  arc.center.set(2, 2);
  arc.radius = 1.0;
  arc.endAngle = 2 * 3.141592653589793;
  circle.edges.push_back(arc);
  ASSERT_EQ(pHatch->appendLoop(circle), eOk);
  ASSERT_EQ(pHatch->setPatternAngle(0.5), eOk);
  ASSERT_EQ(pHatch->setPatternScale(2.0), eOk);
  ASSERT_EQ(pHatch->setPattern(KaHatchPatternManager::kUserDefined, KaString(L"_USER")), eOk);
  pHatch->setElevation(3.0);
  KaResBufPtr pAcad = KaResBuf::newRb(1001, KaString(L"ACAD"));
  pAcad->setNext(pHatch->r12Section().get());
  ASSERT_FALSE(pAcad->next().isNull());
  KaDbHatchPtr pBack = KaDbHatch::fromR12Section(pAcad.get());
  ASSERT_FALSE(pBack.isNull());
  EXPECT_EQ(pBack->patternName(), KaString(L"_USER"));
  EXPECT_EQ(pBack->patternType(), KaHatchPatternManager::kUserDefined);
  EXPECT_EQ(pBack->patternAngle(), 0.5);
  EXPECT_EQ(pBack->patternScale(), 2.0);
  EXPECT_EQ(pBack->elevation(), 3.0);
  EXPECT_FALSE(pBack->isSolidFill());
  ASSERT_EQ(pBack->loops().size(), 2u);
  EXPECT_EQ(pBack->loops()[0].vertices.size(), 4u);
  // The circle is followed closely: its points lie on it.
  ASSERT_GE(pBack->loops()[1].vertices.size(), 8u);
  for (const KaGePoint2d& q : pBack->loops()[1].vertices)
    EXPECT_NEAR(q.distanceTo(KaGePoint2d(2, 2)), 1.0, 1e-9);
  // Another program's section of the same name, and one cut short.
  KaResBufPtr pOther = KaResBuf::newRb(1001, KaString(L"ACAD"));
  pOther->setNext(KaResBuf::newRb(1000, KaString(L"HATCH")).get());
  pOther->next()->setNext(KaResBuf::newRb(1002, KaString(L"{")).get());
  pOther->next()->next()->setNext(KaResBuf::newRb(1070, KaInt16(16)).get());
  EXPECT_TRUE(KaDbHatch::fromR12Section(pOther.get()).isNull());
  bool found = false;
  KaResBufPtr pRest = KaDbHatch::withoutR12Section(pAcad.get(), found);
  EXPECT_TRUE(found);
  EXPECT_TRUE(pRest->next().isNull());
}

// An insert that stands for a hatch becomes the hatch again after a load, its fill's block no longer
// referenced; with the host's RestoreHatchFromBlkRef off it stays an insert.
TEST_F(Recompose, InsertOfAnR12HatchBecomesTheHatch)
{
  for (bool restore : {false, true})
  {
    m_host.setRestoreHatchFromBlkRef(restore);
    KaDbHatchPtr pHatch = KaDbHatch::createObject();
    ASSERT_EQ(pHatch->appendLoop(squareLoop(1.0)), eOk);
    KaDbBlockTableRecordPtr pFill = KaDbBlockTableRecord::createObject();
    pFill->setName(KaString(L"*X"));
    const KaDbObjectId fill =
        KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pFill.get());
    pFill.release();
    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
    p->setBlockTableRecord(fill);
    const KaDbObjectId id =
        KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
    p->setLayer(m_walls);
    KaResBufPtr pAcad = KaResBuf::newRb(1001, KaString(L"ACAD"));
    pAcad->setNext(pHatch->r12Section().get());
    p->setXData(pAcad.get());
    KaDbBlockReferenceImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDxf, KaDb::kDHL_R12);
    p.release();
    KaDbObjectPtr pNow = id.safeOpenObject();
    KaDbHatchPtr pMade = KaDbHatch::cast(pNow.get());
    EXPECT_EQ(pMade.isNull(), !restore);
    KaDbBlockTableRecordPtr pFillNow = KaDbBlockTableRecord::cast(fill.safeOpenObject().get());
    EXPECT_EQ(KaDbBlockTableRecordImpl::hasBlockReferenceIds(pFillNow.get()), !restore);
    if (!restore)
      continue;
    EXPECT_EQ(pMade->layerId(), m_walls);
    EXPECT_EQ(pMade->loops().size(), 1u);
    EXPECT_TRUE(pMade->xData(L"ACAD").isNull());
    EXPECT_TRUE(logged(KaString(L"made a HATCH again")));
  }
}
} // namespace
