// The audit of a drawing's default dictionaries with the entity module loaded: what it makes again stays
// made, so that a second audit finds nothing.

#include "KaEntityClassFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHeaderVariables.h"
#include "KaDbMlineStyle.h"
#include "KaDbXrecord.h"
#include "KaLineAudit.h"

#include <string>
#include <vector>

namespace
{
// The messages by their numbers, as a host without the message catalogue prints them: "%ls dictionary
// missing" and "MLineStyle Standard missing".
const std::string kDictionaryMissing = "Error 538";
const std::string kStandardMissing = "Error 531";

using LineAudit = KaLineAudit;

class DefaultStylesAudit : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    kaRegisterLinkedEntitiesModule();
    ASSERT_NE(karxSafeLoadApp(KaDbEntitiesModule::kModuleName), nullptr);
    kaTestModelSpace(m_pDb.get());
    // The standard records and dictionaries a drawing made without its set-up lacks.
    LineAudit completion(true);
    KaDbDatabaseFiling(m_pDb.get()).auditDefaultObjects(&completion, true);
  }
  void TearDown() override
  {
    m_pDb.release();
    karxUnloadApp(KaDbEntitiesModule::kModuleName);
    karxUnregisterLinkedModule(KaDbEntitiesModule::kModuleName);
    KaEntityClassDbTest::TearDown();
  }
  void audit(LineAudit& run) { KaDbDatabaseFiling(m_pDb.get()).auditDefaultObjects(&run, run.fixErrors()); }
  std::vector<std::string> lines(bool fix)
  {
    LineAudit run(fix);
    audit(run);
    return run.lines;
  }
  KaDbObjectId styleEntry()
  {
    KaDbDictionaryPtr pNamed = KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    return pNamed->getAt(KaString(L"ACAD_MLINESTYLE"));
  }
};
} // namespace

TEST_F(DefaultStylesAudit, AMultilineStyleEntryThatIsNoDictionaryIsMadeAgainWithItsStandardStyle)
{
  EXPECT_TRUE(lines(false).empty());
  const KaDbObjectId made = styleEntry();
  ASSERT_FALSE(made.isNull());
  made.safeOpenObject(KaDb::kForWrite)->erase();
  {
    KaDbDictionaryPtr pNamed = KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
    if (pNamed->has(KaString(L"ACAD_MLINESTYLE")))
      pNamed->remove(KaString(L"ACAD_MLINESTYLE"));
    KaDbXrecordPtr pOther = KaDbXrecord::createObject();
    pNamed->setAt(KaString(L"ACAD_MLINESTYLE"), pOther.get());
  }
  const KaDbObjectId other = styleEntry();
  LineAudit checked(false);
  audit(checked);
  EXPECT_TRUE(checked.says(kDictionaryMissing)) << ::testing::PrintToString(checked.lines);
  EXPECT_EQ(styleEntry(), other);

  LineAudit repaired(true);
  audit(repaired);
  EXPECT_TRUE(repaired.says(kDictionaryMissing));
  EXPECT_TRUE(repaired.says(kStandardMissing));
  EXPECT_EQ(repaired.numFixes(), repaired.numErrors());
  EXPECT_TRUE(other.isErased());
  KaDbDictionaryPtr pStyles = KaDbDictionary::cast(styleEntry().safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pStyles.isNull());
  EXPECT_FALSE(KaDbMlineStyle::cast(pStyles->getAt(KaString(L"Standard")).openObject(KaDb::kForRead).get()).isNull());
  EXPECT_EQ(m_pDb->getMLStyleDictionaryId(false), styleEntry());
  // Made for good.
  EXPECT_TRUE(lines(true).empty());
}

// A load that completes a drawing without an audit context sets a current multiline style that is none to the
// standard one; a check changes nothing.
TEST_F(DefaultStylesAudit, ALoadWithoutAnAuditSetsACurrentMultilineStyleThatIsNoneToTheStandardOne)
{
  const KaDbDatabaseFiling filing(m_pDb.get());
  filing.header().setCMLSTYLE(m_pDb->getLayerTableId());
  filing.auditDefaultObjects(nullptr, false);
  EXPECT_EQ(KaDbObjectId(filing.header().getCMLSTYLE()), m_pDb->getLayerTableId());
  filing.auditDefaultObjects(nullptr, true);
  KaDbDictionaryPtr pStyles = KaDbDictionary::cast(styleEntry().safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pStyles.isNull());
  EXPECT_EQ(KaDbObjectId(filing.header().getCMLSTYLE()), pStyles->getAt(KaString(L"Standard")));
}
