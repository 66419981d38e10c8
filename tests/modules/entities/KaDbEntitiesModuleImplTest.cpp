#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbEntity.h"
#include "KaDbObjectIterator.h"
#include "KaDbSymbolTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbXRefMan.h"
#include "KaDbXRefManExt.h"
#include "KaDbUtils.h"
#include "KaDmUtil.h"
#include "KaGeExtents3d.h"
#include "KaMemoryDxfFiler.h"
#include "KaDbDictionary.h"
#include "KaDbEntitiesModule.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaDbStub.h"
#include "KaRoundTripHost.h"
#include "KaRxDynamicLinker.h"
#include "KaStaticRxObject.h"

namespace
{
class EntitiesModule : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    karxSetModuleFolder(KaString(KA_MODULE_FOLDER));
  }
  void TearDown() override
  {
    karxSetModuleFolder(KaString());
    KaCoreTest::TearDown();
  }
};

TEST_F(EntitiesModule, EveryObjectAuditsItselfThroughTheModuleLoadedByName)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(false, KaDb::kEnglish);
  // A dictionary whose reactor is gone for good, beside one that is sound.
  KaDbDictionaryPtr pBad = KaDbDictionary::createObject();
  pDb->addKaDbObject(pBad);
  KaDbDictionaryPtr pGone = KaDbDictionary::createObject();
  const KaDbObjectId goneId = pDb->addKaDbObject(pGone);
  pBad->addPersistentReactor(goneId);
  pGone->erase();
  pGone.release();
  static_cast<KaDbStub*>(goneId)->setFlags(kStubPermanentlyErased, true);
  pBad.release();
  pDb->addKaDbObject(KaDbDictionary::createObject());

  KaDbEntitiesModule* pModule = KaDbEntitiesModule::load();
  std::unique_ptr<KaDbAuditInfo> pAudit(pModule->newAuditInfo());
  pAudit->setFixErrors(true);
  pDb->auditDatabase(pAudit.get());
  // The dictionary's finding, and those of the database object itself, audited first: a database made
  // without its contents lacks its standard tables, records and dictionaries, which the audit makes.
  EXPECT_GT(pAudit->numErrors(), 1);
  EXPECT_EQ(pAudit->numFixes(), pAudit->numErrors());

  // Fixed: a second audit finds nothing.
  std::unique_ptr<KaDbAuditInfo> pAgain(pModule->newAuditInfo());
  pAgain->setFixErrors(true);
  pDb->auditDatabase(pAgain.get());
  EXPECT_EQ(pAgain->numErrors(), 0);
}

// An object erased by the audit of one audited before it is left out: not audited, nothing reported.
TEST_F(EntitiesModule, AnObjectErasedByAnEarlierAuditIsLeftOut)
{
  struct Audited : KaTestObject
  {
    void audit(KaDbAuditInfo* pAudit) override
    {
      KaTestObject::audit(pAudit);
      ++*pAudits;
      if (!eraseNext.isNull())
        eraseNext.safeOpenObject(KaDb::kForWrite)->erase();
      eraseNext = KaDbObjectId();
    }
    int* pAudits = nullptr;
    KaDbObjectId eraseNext;
  };
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(false, KaDb::kEnglish);
  KaDbEntitiesModule* pModule = KaDbEntitiesModule::load();
  std::unique_ptr<KaDbAuditInfo> pFirst(pModule->newAuditInfo());
  pFirst->setFixErrors(true);
  pDb->auditDatabase(pFirst.get()); // the standard tables and dictionaries a bare database lacks
  int audits[2] = {0, 0};
  KaSmartPtr<Audited> pEraser(new Audited, kKaRxObjAttach);
  KaSmartPtr<Audited> pErased(new Audited, kKaRxObjAttach);
  pEraser->pAudits = &audits[0];
  pErased->pAudits = &audits[1];
  pDb->addKaDbObject(pEraser);
  pEraser->eraseNext = pDb->addKaDbObject(pErased); // a later handle: audited after the eraser
  pEraser.release();
  pErased.release();
  for (const bool fix : {true, false})
  {
    std::unique_ptr<KaDbAuditInfo> pAudit(pModule->newAuditInfo());
    pAudit->setFixErrors(fix);
    pDb->auditDatabase(pAudit.get());
    EXPECT_EQ(pAudit->numErrors(), 0) << fix;
  }
  EXPECT_EQ(audits[0], 2);
  EXPECT_EQ(audits[1], 0) << "erased before its turn, then left erased";
}

// The default multileader style through the module loaded by name: made once in ACAD_MLEADERSTYLE for
// the drawing's measurement, reported and made only when fixing with an audit context, a "Standard" of
// another class refused; the table style likewise.
TEST_F(EntitiesModule, DefaultStylesOfANewDrawing)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbEntitiesModule* pModule = KaDbEntitiesModule::load();
  // Made without its contents: the audit gives it its standard tables and dictionaries.
  auto withContents = [&](KaDb::MeasurementValue measurement) {
    KaDbDatabasePtr pDb = host.createDatabase(false, measurement);
    std::unique_ptr<KaDbAuditInfo> pAudit(pModule->newAuditInfo());
    pAudit->setFixErrors(true);
    pDb->auditDatabase(pAudit.get());
    return pDb;
  };
  {
    KaDbDatabasePtr pDb = withContents(KaDb::kMetric);
    std::unique_ptr<KaDbAuditInfo> pCheck(pModule->newAuditInfo());
    pCheck->setFixErrors(false);
    EXPECT_TRUE(kadbVerifyDefMLeaderStyle(pDb.get(), pCheck.get()).isNull());
    EXPECT_EQ(pCheck->numErrors(), 1);
    const KaDbObjectId id = kadbVerifyDefMLeaderStyle(pDb.get());
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(kadbVerifyDefMLeaderStyle(pDb.get()), id);
    KaDbDictionaryPtr pStyles =
        KaDbDictionary::cast(pDb->getMLeaderStyleDictionaryId(false).openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pStyles.isNull());
    EXPECT_EQ(pStyles->getAt(L"Standard"), id);
    KaDbObjectPtr pStyle = id.openObject(KaDb::kForRead);
    EXPECT_EQ(pStyle->isA()->dxfName(), KaString(L"MLEADERSTYLE"));
    std::unique_ptr<KaDbAuditInfo> pAgain(pModule->newAuditInfo());
    pAgain->setFixErrors(false);
    EXPECT_EQ(kadbVerifyDefMLeaderStyle(pDb.get(), pAgain.get()), id);
    EXPECT_EQ(pAgain->numErrors(), 0);
    const KaDbObjectId table = kadbVerifyDefTableStyle(pDb.get());
    ASSERT_FALSE(table.isNull());
    EXPECT_EQ(kadbVerifyDefTableStyle(pDb.get()), table);
    KaDbObjectPtr pTable = table.openObject(KaDb::kForRead);
    EXPECT_EQ(pTable->isA()->dxfName(), KaString(L"TABLESTYLE"));
  }
  KaDbDatabasePtr pDb = withContents(KaDb::kEnglish);
  {
    KaDbDictionaryPtr pStyles =
        KaDbDictionary::cast(pDb->getMLeaderStyleDictionaryId(true).openObject(KaDb::kForWrite).get());
    pStyles->setAt(L"Standard", KaDbDictionary::createObject().get());
  }
  try
  {
    kadbVerifyDefMLeaderStyle(pDb.get());
    ADD_FAILURE() << "a Standard of another class is kept";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
}
// CMLEADERSTYLE: an entry of the style dictionary, announced and recorded even when equal, with
// MLEADERSCALE following the style (0 under an annotative one, which then refuses another scale); the
// undo brings both back; mleaderstyle() makes the default style first.
TEST_F(EntitiesModule, CurrentMultileaderStyleSetsTheScale)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbEntitiesModule* pModule = KaDbEntitiesModule::load();
  KaDbDatabasePtr pDb = host.createDatabase(false, KaDb::kEnglish);
  std::unique_ptr<KaDbAuditInfo> pAudit(pModule->newAuditInfo());
  pAudit->setFixErrors(true);
  pDb->auditDatabase(pAudit.get());
  EXPECT_TRUE(pDb->mleaderstyle().isNull()); // made, not made current
  kadbVerifyDefMLeaderStyle(pDb.get());
  // Styles of the module's class, made through the class dictionary and given their values as a file would.
  auto addStyle = [&](const wchar_t* name, double scale, bool annotative) {
    auto* pClass = dynamic_cast<KaRxClass*>(karxClassDictionary()->getAt(KaString(L"AcDbMLeaderStyle")).get());
    KaDbObjectPtr pStyle = KaDbObject::cast(pClass->create().get());
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbMLeaderStyle"));
    dxf.wrDouble(142, scale, -1);
    dxf.wrBool(296, annotative);
    EXPECT_EQ(pStyle->dxfInFields(&dxf), eOk);
    KaDbDictionaryPtr pStyles =
        KaDbDictionary::cast(pDb->getMLeaderStyleDictionaryId(false).openObject(KaDb::kForWrite).get());
    return pStyles->setAt(name, pStyle.get());
  };
  const KaDbObjectId callout = addStyle(L"Callout", 2.5, false);
  const KaDbObjectId standard = addStyle(L"Anno", 1.0, true);
  EXPECT_EQ(kaResultOf([&] { pDb->setCMLEADERSTYLE(pDb->getNamedObjectsDictionaryId()); }), eInvalidInput);
  pDb->setCMLEADERSTYLE(callout);
  EXPECT_EQ(pDb->getCMLEADERSTYLE(), callout);
  EXPECT_EQ(pDb->getMLEADERSCALE(), 2.5);
  pDb->disableUndoRecording(false);
  pDb->startUndoRecord();
  pDb->setCMLEADERSTYLE(standard);
  EXPECT_EQ(pDb->getMLEADERSCALE(), 0.0);
  EXPECT_EQ(kaResultOf([&] { pDb->setMLEADERSCALE(1.0); }), eInvalidInput);
  pDb->undo();
  EXPECT_EQ(pDb->getCMLEADERSTYLE(), callout);
  EXPECT_EQ(pDb->getMLEADERSCALE(), 2.5);
  EXPECT_EQ(pDb->mleaderstyle(), callout);
  EXPECT_EQ(pDb->tablestyle(), KaDbObjectId());
}


// The audit makes the standard tables and records (layer 0, the linetypes ByBlock and ByLayer).
void withStandardRecords(KaDbDatabase* pDb)
{
  kadbCreateStandardTables(pDb);
  std::unique_ptr<KaDbAuditInfo> pAudit(KaDbEntitiesModule::load()->newAuditInfo());
  pAudit->setFixErrors(true);
  pDb->auditDatabase(pAudit.get());
}

// A built-in arrow a drawing lacks is made once, by the module loaded by name: a block "_" and the arrow's
// name, its lines on layer 0 by block within the unit square round the tip; other names make nothing.
TEST_F(EntitiesModule, BuiltInArrowBlocksAreMadeOnceWhenFirstNamed)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(false, KaDb::kEnglish);
  withStandardRecords(pDb.get());
  const wchar_t* const names[] = {L"None", L"closed", L"_Dot", L"ClosedBlank", L"Oblique", L"ArchTick", L"Open",
                                  L"Origin", L"Origin2", L"Open90", L"Open30", L"DotBlank", L"DotSmall",
                                  L"BoxFilled", L"BoxBlank", L"DatumFilled", L"DatumBlank", L"Integral", L"Small"};
  for (const wchar_t* name : names)
  {
    SCOPED_TRACE(KaString(name).toUtf8());
    const KaDbObjectId id = KaDmUtil::getArrowId(name, pDb.get());
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(KaDmUtil::getArrowId(name, pDb.get()), id);
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pBlock.isNull());
    KaString expected = name;
    if (expected[0] != L'_')
      expected = KaString(L"_") + expected;
    EXPECT_EQ(pBlock->getName().iCompare(expected), 0) << pBlock->getName().toUtf8();
    int count = 0;
    for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
      KaDbEntityPtr pEntity = KaDbEntity::cast(it->entity().get());
      ASSERT_FALSE(pEntity.isNull());
      ++count;
      EXPECT_EQ(pEntity->colorIndex(), 0);
      EXPECT_EQ(pEntity->layer(), KaString(L"0"));
      KaGeExtents3d box;
      ASSERT_EQ(pEntity->getGeomExtents(box), eOk);
      EXPECT_GE(box.minPoint().x, -1.0 - 1e-9);
      EXPECT_LE(box.maxPoint().x, 1.0 + 1e-9);
      EXPECT_LE(std::fabs(box.maxPoint().y), 1.0 + 1e-9);
    }
    EXPECT_EQ(count > 0, KaString(name) != L"None");
  }
  for (const wchar_t* other : {L"Open45", L".", L""})
    EXPECT_TRUE(KaDmUtil::getArrowId(other, pDb.get()).isNull()) << KaString(other).toUtf8();
}

// The standard multiline style of a new drawing, as the core asks the loaded module for it.
TEST_F(EntitiesModule, DefaultMlineStyleHasTwoLinesAtAHalfEitherSide)
{
  KaDbEntitiesModule::load();
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(false, KaDb::kEnglish);
  withStandardRecords(pDb.get());
  KaDbSymbolTablePtr pLinetypes = KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
  const KaDbObjectId byLayer = pLinetypes->getAt(KaString(L"ByLayer"));
  pLinetypes.release();
  KaSmartPtr<KaDbMlineStyle> pStyle = KaDbUtils::createDefaultMlineStyle(byLayer);
  // The style's class is the module's: reached as an object.
  KaDbObjectPtr pObject = KaDbObject::cast(static_cast<const KaBaseObjectPtr&>(pStyle).get());
  ASSERT_FALSE(pObject.isNull());
  EXPECT_TRUE(pObject->objectId().isNull());
  pDb->addKaDbObject(pObject.get());
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  pObject->dxfOutFields(&dxf);
  KaString name;
  std::vector<double> offsets;
  std::vector<KaInt64> colours;
  std::vector<KaString> linetypes;
  for (const auto& g : dxf.groups)
  {
    if (g.code == 2)
      name = g.text;
    if (g.code == 49)
      offsets.push_back(g.real);
    if (g.code == 62)
      colours.push_back(g.integer);
    if (g.code == 6)
      linetypes.push_back(g.text);
  }
  EXPECT_EQ(name, KaString(L"Standard"));
  EXPECT_EQ(offsets, (std::vector<double>{0.5, -0.5}));
  EXPECT_EQ(colours, (std::vector<KaInt64>{256, 256, 256})); // the fill colour, then the two lines
  EXPECT_EQ(linetypes.size(), 2u);
  for (const KaString& linetype : linetypes)
    EXPECT_EQ(linetype.iCompare(L"BYLAYER"), 0) << linetype.toUtf8();
}

// A reference whose drawing is missing shows, through the module's text class, the path it was looked for under.
TEST_F(EntitiesModule, AMissingReferenceShowsItsPathAsATextInTheCurrentStyle)
{
  KaDbEntitiesModule::load();
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(false, KaDb::kEnglish);
  withStandardRecords(pDb.get());
  KaDbBlockTableRecordPtr pBlock =
      KaDbXRefManExt::addNewXRefDefBlock(pDb.get(), KaString(L"gone.dwg"), KaString(L"Plan"), false);
  EXPECT_EQ(KaDbXRefMan::load(pBlock.get()), eFileNotFound);
  KaDbObjectIteratorPtr it = pBlock->newIterator();
  ASSERT_FALSE(it->done());
  KaDbEntityPtr pText = KaDbEntity::cast(it->objectId().safeOpenObject(KaDb::kForRead).get());
  it->step();
  EXPECT_TRUE(it->done());
  ASSERT_FALSE(pText.isNull());
  EXPECT_EQ(pText->dxfTypeName(), KaString(L"TEXT"));
  KaDbObjectId styleId = pDb->getTEXTSTYLE();
  if (styleId.isNull())
    styleId = pDb->getTextStyleStandardId();
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(styleId.safeOpenObject(KaDb::kForRead).get());
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  pText->dxfOutFields(&dxf);
  KaString string, style;
  double height = 0.0;
  for (const auto& g : dxf.groups)
  {
    if (g.code == 1)
      string = g.text;
    if (g.code == 7)
      style = g.text;
    if (g.code == 40)
      height = g.real;
  }
  EXPECT_EQ(string, KaString(L"Xref gone.dwg"));
  // The standard style goes without its name.
  if (style.isEmpty())
    style = KaString(L"Standard");
  EXPECT_EQ(style.iCompare(pStyle->getName().c_str()), 0) << style.toUtf8();
  EXPECT_DOUBLE_EQ(height, pStyle->priorSize());
  EXPECT_EQ(pText->layerId(), pDb->getCLAYER());
}
} // namespace
