#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDictionary.h"
#include "KaDbEntitiesModule.h"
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
} // namespace
