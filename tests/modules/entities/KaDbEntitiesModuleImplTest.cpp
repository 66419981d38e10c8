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
} // namespace
