// The context data of annotative text, attributes and MTEXT: their filed forms, audit, the switch of an
// entity's annotative state on, and the object taking the values of its data.

#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAttribute.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockReference.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultScales.h"
#include "KaDbSymbolTable.h"
#include "KaDbDictionary.h"
#include "KaDbDimension.h"
#include "KaDbEntityImpl.h"
#include "KaDbEntityObjectContextPE.h"
#include "KaDbLine.h"
#include "KaDbMText.h"
#include "KaDbMTextObjectContextData.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectContextCollectionIterator.h"
#include "KaDbObjectContextManager.h"
#include "KaDbRotatedDimension.h"
#include "KaDbText.h"
#include "KaDbTextObjectContextData.h"
#include "KaEntityClassFixture.h"

class AnnoContext : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    if (!KaDbAnnotativeObjectPE::desc() || !KaDbObjectContextPE::desc())
      GTEST_SKIP() << "the core's annotation classes are not started in this fixture";
    // Tables, model space and the default scales.
    kadbCreateStandardTables(m_pDb.get());
    if (KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId().isNull())
      KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    if (m_pDb->getModelSpaceId().isNull())
    {
      KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::createObject();
      pSpace->setName(KaString(L"*Model_Space"));
      KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pSpace.get());
    }
    kadbInitializeAnnotationScales(m_pDb.get());
    kadbAnnotationScaleAccess()->initializeRuntime(m_pDb.get());
  }
  KaDbObjectId append(KaDbEntity* pEntity)
  {
    return KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())
        ->appendKaDbEntity(pEntity);
  }
  static KaDbContextDataSubManager* scalesOf(const KaDbEntity* pEntity)
  {
    KaDbObjectContextDataManager* pManager = KaDbEntityImpl::getImpl(pEntity)->contextDataManager();
    return pManager ? pManager->getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION)) : nullptr;
  }
};

KaDbObjectPtr textData()
{
  KaDbTextObjectContextDataPtr p = KaDbTextObjectContextData::createObject();
  EXPECT_EQ(p->setHorizontalMode(4), eOk);
  p->setRotation(0.5);
  p->setPositionInEcs(KaGePoint2d(1.0, 2.0));
  p->setAlignmentPointInEcs(KaGePoint2d(3.0, 4.0));
  p->setIsDefault(true);
  return KaDbObjectPtr(p.get());
}

KaDbObjectPtr mtextData()
{
  KaDbMTextObjectContextDataPtr p = KaDbMTextObjectContextData::createObject();
  EXPECT_EQ(p->setAttachment(5), eOk);
  EXPECT_EQ(p->setDirection(KaGeVector3d(0.0, 1.0, 0.0)), eOk);
  p->setLocation(KaGePoint3d(1.0, 2.0, 3.0));
  p->setWidth(7.0);
  p->setDefinedHeight(3.0);
  return KaDbObjectPtr(p.get());
}

bool sameText(const KaDbObject* x, const KaDbObject* y)
{
  KaDbTextObjectContextDataPtr a = KaDbTextObjectContextData::cast(x), b = KaDbTextObjectContextData::cast(y);
  return a->horizontalMode() == b->horizontalMode() && a->rotation() == b->rotation() &&
         a->positionInEcs().isEqualTo(b->positionInEcs()) && a->alignmentPointInEcs().isEqualTo(b->alignmentPointInEcs()) &&
         a->isDefaultContextData() == b->isDefaultContextData();
}

bool sameMText(const KaDbObject* x, const KaDbObject* y)
{
  KaDbMTextObjectContextDataPtr a = KaDbMTextObjectContextData::cast(x), b = KaDbMTextObjectContextData::cast(y);
  return a->attachment() == b->attachment() && kaNear(a->direction(), b->direction()) &&
         kaNear(a->location(), b->location()) && a->width() == b->width() && a->definedHeight() == b->definedHeight() &&
         a->columnType() == b->columnType() && a->columnCount() == b->columnCount();
}

// The data an R2000 and later file holds; R13 and R14 have none of them.
TEST_F(AnnoContext, ContextDataRoundTripInEveryVersionThatHoldsThem)
{
  const std::vector<KaDb::DwgVersion> versions = {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                                  KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};
  kaExpectRoundTrip({"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", textData, sameText}, versions);
  kaExpectRoundTrip({"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", mtextData, sameMText}, versions);
}

// Columns of a file's MTEXT data: dynamic ones keep their heights, in both forms.
TEST_F(AnnoContext, MTextDataKeepsItsColumns)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbObjectContextData"));
  dxf.wrInt16(70, 4);
  dxf.wrBool(290, true);
  dxf.wrSubclassMarker(KaString(L"AcDbAnnotScaleObjectContextData"));
  dxf.wrObjectId(340, KaDbObjectId());
  dxf.wrInt16(70, 2);
  dxf.wrInt16(71, 2);
  dxf.wrInt16(72, 2);
  dxf.wrDouble(44, 5.0, -1);
  dxf.wrDouble(45, 1.0, -1);
  dxf.wrInt16(73, 0);
  dxf.wrInt16(74, 0);
  dxf.wrDouble(46, 8.0, -1);
  dxf.wrDouble(46, 6.0, -1);
  KaDbMTextObjectContextDataPtr p = KaDbMTextObjectContextData::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(dxf.atEOF());
  EXPECT_EQ(p->columnType(), 2);
  EXPECT_EQ(p->columnCount(), 2);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2018})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbMTextObjectContextDataPtr pBack = KaDbMTextObjectContextData::createObject();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk);
    EXPECT_EQ(dwg.tell(), dwg.bytes().size());
    EXPECT_TRUE(sameMText(p.get(), pBack.get()));
    KaMemoryDxfFiler out;
    out.setVersion(version);
    pBack->dxfOutFields(&out);
    KaDbMTextObjectContextDataPtr pAgain = KaDbMTextObjectContextData::createObject();
    ASSERT_EQ(pAgain->dxfInFields(&out), eOk);
    EXPECT_TRUE(out.atEOF());
    EXPECT_TRUE(sameMText(p.get(), pAgain.get()));
  }
}

TEST_F(AnnoContext, SettersRefuseWhatTheDataCannotHold)
{
  KaDbTextObjectContextDataPtr pText = KaDbTextObjectContextData::createObject();
  EXPECT_EQ(pText->setHorizontalMode(6), eInvalidInput);
  EXPECT_EQ(pText->setHorizontalMode(-1), eInvalidInput);
  KaDbMTextObjectContextDataPtr pMText = KaDbMTextObjectContextData::createObject();
  EXPECT_EQ(pMText->setAttachment(0), eInvalidInput);
  EXPECT_EQ(pMText->setAttachment(10), eInvalidInput);
  EXPECT_EQ(pMText->setDirection(KaGeVector3d()), eInvalidInput);
  EXPECT_EQ(pMText->attachment(), 1);
}

// Bad values a file gives are found and made sound; unknown groups are named in the log.
TEST_F(AnnoContext, AuditAndUnknownGroups)
{
  const struct
  {
    bool mtext;
    int code;
    double value;
  } cases[] = {{false, 70, 9}, {false, 50, NAN}, {true, 70, 12}, {true, 40, -2.0}, {true, 71, 5}};
  for (const auto& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbObjectContextData"));
    dxf.wrInt16(70, 4);
    dxf.wrBool(290, true);
    dxf.wrSubclassMarker(KaString(L"AcDbAnnotScaleObjectContextData"));
    dxf.wrObjectId(340, KaDbObjectId());
    if (c.code >= 70 && c.code < 80)
      dxf.wrInt16(c.code, static_cast<KaInt16>(c.value));
    else
      dxf.wrDouble(c.code, c.value, -1);
    KaDbObjectPtr p = c.mtext ? KaDbObjectPtr(KaDbMTextObjectContextData::createObject().get())
                              : KaDbObjectPtr(KaDbTextObjectContextData::createObject().get());
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    m_pDb->addKaDbObject(p);
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    EXPECT_EQ(audit.numErrors(), 1) << c.code;
    KaDbAuditInfo again;
    again.setFixErrors(true);
    p->audit(&again);
    EXPECT_EQ(again.numErrors(), 0) << c.code;
  }
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbObjectContextData"));
  dxf.wrInt16(70, 4);
  dxf.wrBool(290, true);
  dxf.wrSubclassMarker(KaString(L"AcDbAnnotScaleObjectContextData"));
  dxf.wrObjectId(340, KaDbObjectId());
  dxf.wrDouble(49, 1.0, -1);
  KaDbTextObjectContextDataPtr p = KaDbTextObjectContextData::createObject();
  m_pDb->addKaDbObject(p);
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(logged(L"ACDB_TEXTOBJECTCONTEXTDATA_CLASS handle"));
  EXPECT_TRUE(logged(L"1 groups not known to this object left out"));
}

// Switched on, text, attributes and MTEXT get data of the current scale, the default, with their values;
// kinds without data classes wait; off takes the data away.
TEST_F(AnnoContext, SwitchingTheAnnotativeStateOn)
{
  KaDbTextPtr pText = KaDbText::createObject();
  pText->setPosition(KaGePoint3d(2.0, 3.0, 0.0));
  pText->setRotation(0.25);
  KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pText.get());
  ASSERT_NE(pX, nullptr);
  EXPECT_EQ(pX->setAnnotative(pText.get(), true), eNoDatabase);
  append(pText.get());
  ASSERT_EQ(pX->setAnnotative(pText.get(), true), eOk);
  EXPECT_TRUE(pX->annotative(pText.get()));
  EXPECT_TRUE(KaDbEntityImpl::getImpl(pText.get())->isAnnotative());
  KaDbContextDataSubManager* pSub = scalesOf(pText.get());
  ASSERT_NE(pSub, nullptr);
  ASSERT_EQ(pSub->getDataCount(), 1);
  KaDbTextObjectContextDataPtr pData = KaDbTextObjectContextData::cast(pSub->entries().front().second.get());
  ASSERT_FALSE(pData.isNull());
  EXPECT_TRUE(pData->isDefaultContextData());
  EXPECT_TRUE(pData->positionInEcs().isEqualTo(KaGePoint2d(2.0, 3.0)));
  EXPECT_EQ(pData->rotation(), 0.25);
  EXPECT_FALSE(pSub->entries().front().first.isNull()) << "the data has its persistent copy";
  // Twice: still one.
  ASSERT_EQ(pX->setAnnotative(pText.get(), true), eOk);
  EXPECT_EQ(pSub->getDataCount(), 1);
  // The persistent copy lives in the extension dictionary.
  KaDbDictionaryPtr pExt = KaDbDictionary::cast(pText->extensionDictionary().safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pExt.isNull());
  EXPECT_TRUE(pExt->has(KaString(L"AcDbContextDataManager")));
  pExt.release();
  ASSERT_EQ(pX->setAnnotative(pText.get(), false), eOk);
  EXPECT_FALSE(pX->annotative(pText.get()));

  for (KaDbEntityPtr pEntity : {KaDbEntityPtr(KaDbMText::createObject().get()),
                                KaDbEntityPtr(KaDbAttribute::createObject().get())})
  {
    append(pEntity.get());
    KaDbAnnotativeObjectPE* pEx = KaDbAnnotativeObjectPE::of(pEntity.get());
    ASSERT_EQ(pEx->setAnnotative(pEntity.get(), true), eOk) << pEntity->isA()->name().toUtf8();
    EXPECT_TRUE(pEx->annotative(pEntity.get()));
    ASSERT_NE(scalesOf(pEntity.get()), nullptr);
    EXPECT_EQ(scalesOf(pEntity.get())->getDataCount(), 1);
  }
  KaDbRotatedDimensionPtr pDim = KaDbRotatedDimension::createObject();
  append(pDim.get());
  EXPECT_EQ(KaDbAnnotativeObjectPE::of(pDim.get())->setAnnotative(pDim.get(), true), eNotImplementedYet);
}

// A second scale starts from the default's values; removing the default hands the object the values of
// the new default.
TEST_F(AnnoContext, TheObjectTakesTheValuesOfItsNewDefault)
{
  KaDbTextPtr pText = KaDbText::createObject();
  pText->setPosition(KaGePoint3d(2.0, 3.0, 0.0));
  append(pText.get());
  KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pText.get());
  ASSERT_EQ(pX->setAnnotative(pText.get(), true), eOk);
  KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pText.get());
  ASSERT_NE(pContexts, nullptr);
  KaDbObjectContextCollection* pScales =
      kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  ASSERT_NE(pScales, nullptr);
  const KaDbObjectContextDataPtr pFirst = pContexts->getDefaultContextData(pText.get(), KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  ASSERT_FALSE(pFirst.isNull());
  KaDbObjectContextPtr pOther;
  for (KaSmartPtr<KaDbObjectContextCollectionIterator> it = pScales->newIterator(); !it->done() && pOther.isNull(); it->next())
    if (KaDbObjectContextPtr p = it->getContext(); !p.isNull() && p->uniqueIdentifier() != pFirst->context()->uniqueIdentifier())
      pOther = p;
  ASSERT_FALSE(pOther.isNull()) << "the drawing has a second scale";
  ASSERT_EQ(pContexts->addContextData(pText.get(), pOther.get()), eOk);
  KaDbTextObjectContextDataPtr pSecond = KaDbTextObjectContextData::cast(pContexts->getContextData(pText.get(), pOther.get()).get());
  ASSERT_FALSE(pSecond.isNull());
  EXPECT_FALSE(pSecond->isDefaultContextData());
  EXPECT_TRUE(pSecond->positionInEcs().isEqualTo(KaGePoint2d(2.0, 3.0)));
  pSecond->setPositionInEcs(KaGePoint2d(9.0, 9.0));
  ASSERT_EQ(pContexts->removeContextData(pText.get(), pFirst->context().get()), eOk);
  EXPECT_TRUE(pText->position().isEqualTo(KaGePoint3d(9.0, 9.0, 0.0)));
  EXPECT_EQ(pContexts->removeContextData(pText.get(), pFirst->context().get()), eKeyNotFound);
  // The default extension of other objects: nothing held, nothing to add.
  EXPECT_EQ(KaDbObjectContextPE::of(KaDbDictionary::createObject().get()), nullptr);
}

// Without a manager the extension answers the queries with nothing and refuses changes (3).
TEST_F(AnnoContext, AnObjectWithoutAManager)
{
  KaDbTextPtr pText = KaDbText::createObject();
  KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pText.get());
  ASSERT_NE(pContexts, nullptr);
  const KaDbObjectContextPtr pScale = KaDbObjectContext::cast(kadbCannoscale(m_pDb.get()).get());
  ASSERT_FALSE(pScale.isNull());
  EXPECT_FALSE(pContexts->supportsCollection(pText.get(), KaString(KADB_ANNOTATIONSCALES_COLLECTION)));
  EXPECT_FALSE(pContexts->hasContext(pText.get(), pScale.get()));
  EXPECT_TRUE(pContexts->getContextData(pText.get(), pScale.get()).isNull());
  EXPECT_EQ(pContexts->addContextData(pText.get(), pScale.get()), eNotImplementedYet);
  EXPECT_EQ(pContexts->removeContextData(pText.get(), pScale.get()), eNotImplementedYet);
  EXPECT_EQ(pContexts->setDefaultContext(pText.get(), pScale.get()), eNotImplementedYet);
  // Out of a database the data is kept on the object alone.
  KaDbEntityImpl::getImpl(pText.get())->createContextDataManager();
  EXPECT_EQ(pContexts->addContextData(pText.get(), pScale.get()), eOk);
  EXPECT_TRUE(pContexts->hasContext(pText.get(), pScale.get()));
  EXPECT_EQ(pContexts->setDefaultContext(pText.get(), pScale.get()), eOk);
  pContexts->removeAllContexts(pText.get(), KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  EXPECT_FALSE(pContexts->hasContext(pText.get(), pScale.get()));
  EXPECT_EQ(KaDbObjectContextPE::of(KaDbLine::createObject().get()), nullptr);
}

// The copy filers carry the working copies inline: a copy of an annotative text keeps its data (not the
// persistent copies' ids); a text without a manager gets none.
TEST_F(AnnoContext, CopyFilersCarryTheWorkingCopies)
{
  KaDbTextPtr pText = KaDbText::createObject();
  pText->setPosition(KaGePoint3d(4.0, 5.0, 0.0));
  append(pText.get());
  for (bool annotative : {true, false})
  {
    ASSERT_EQ(KaDbAnnotativeObjectPE::of(pText.get())->setAnnotative(pText.get(), annotative), eOk);
    KaMemoryDwgFiler dwg;
    dwg.setFilerType(KaDb::kCopyFiler);
    pText->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbTextPtr pCopy = KaDbText::createObject();
    ASSERT_EQ(pCopy->dwgInFields(&dwg), eOk);
    EXPECT_EQ(dwg.tell(), dwg.bytes().size());
    KaDbContextDataSubManager* pSub = scalesOf(pCopy.get());
    EXPECT_EQ(pSub != nullptr, annotative);
    if (!pSub)
      continue;
    ASSERT_EQ(pSub->getDataCount(), 1);
    EXPECT_TRUE(pSub->entries().front().first.isNull());
    KaDbTextObjectContextDataPtr pData = KaDbTextObjectContextData::cast(pSub->entries().front().second.get());
    ASSERT_FALSE(pData.isNull());
    EXPECT_TRUE(pData->positionInEcs().isEqualTo(KaGePoint2d(4.0, 5.0)));
    EXPECT_TRUE(pData->isDefaultContextData());
  }
}

// The inserts of a block get data of the current scale and, asked to, that scale's factor; a reference
// takes back the placement of its data, its normal's coordinates undone.
TEST_F(AnnoContext, InsertsOfABlockGetTheCurrentScale)
{
  KaDbObjectContextCollection* pScales =
      kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  ASSERT_NE(pScales, nullptr);
  KaDbObjectContextPtr pHalf;
  for (KaSmartPtr<KaDbObjectContextCollectionIterator> it = pScales->newIterator(); !it->done() && pHalf.isNull(); it->next())
  {
    KaSmartPtr<KaDbAnnotationScale> p = KaDbAnnotationScale::cast(it->getContext().get());
    double ratio = 0.0;
    if (!p.isNull() && p->getScale(ratio) == eOk && ratio > 0.0 && ratio != 1.0)
      pHalf = KaDbObjectContext::cast(p.get());
  }
  ASSERT_FALSE(pHalf.isNull());
  double ratio = 0.0;
  ASSERT_EQ(KaDbAnnotationScale::cast(pHalf.get())->getScale(ratio), eOk);
  m_pDb->setCANNOSCALE(KaRxObjectPtr(pHalf.get()));

  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"B"));
  const KaDbObjectId blockId =
      KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
  pBlock.release();
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  pRef->setPosition(KaGePoint3d(1.0, 2.0, 3.0));
  pRef->setNormal(KaGeVector3d(0.0, 0.0, -1.0));
  const KaDbObjectId refId = append(pRef.get());
  // Resident: the block lists it.
  pRef->setBlockTableRecord(blockId);
  pRef.release();
  // Not in a database: nothing.
  KaDbBlockTableRecord::createObject()->addAnnoScalestoBlkRefs(true);
  KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get())->addAnnoScalestoBlkRefs(true);
  pRef = KaDbBlockReference::cast(refId.safeOpenObject(KaDb::kForWrite).get());
  EXPECT_NEAR(pRef->scaleFactors().sx, ratio, 1e-12);
  EXPECT_NEAR(pRef->scaleFactors().sz, ratio, 1e-12);
  KaDbContextDataSubManager* pSub = scalesOf(pRef.get());
  ASSERT_NE(pSub, nullptr);
  ASSERT_EQ(pSub->getDataCount(), 1);
  KaDbBlkRefObjectContextDataPtr pData = KaDbBlkRefObjectContextData::cast(pSub->entries().front().second.get());
  ASSERT_FALSE(pData.isNull());
  EXPECT_TRUE(pData->isDefaultContextData());
  // The data's placement comes back as the reference had it.
  pRef->setPosition(KaGePoint3d(7.0, 7.0, 7.0));
  KaDbEntityImpl::getImpl(pRef.get())->copyDefaultContext(pRef.get());
  EXPECT_LE(pRef->position().distanceTo(KaGePoint3d(1.0, 2.0, 3.0)), 1e-12);
  pRef.release();
  // Asked without the scale, the references are set to 1.
  KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get())->addAnnoScalestoBlkRefs(false);
  pRef = KaDbBlockReference::cast(refId.safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(pRef->scaleFactors().sx, 1.0);
  EXPECT_EQ(scalesOf(pRef.get())->getDataCount(), 1);
}
