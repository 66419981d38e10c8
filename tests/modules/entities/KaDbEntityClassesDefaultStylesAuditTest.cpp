// The audit of a drawing's default dictionaries with the entity module loaded: what it makes again stays
// made, so that a second audit finds nothing.

#include "KaEntityClassFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHeaderVariables.h"
#include "KaDbMlineStyle.h"
#include "KaDbXrecord.h"
#include "KaLineAudit.h"
#include "KaSysVarAuditor.h"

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

// The current multiline style's audit makes the standard style again when the styles lack it (or hold something
// else under its name), so that the repaired value stays good at the next audit.
TEST_F(DefaultStylesAudit, TheCurrentMultilineStyleIsRepairedToAStandardStyleMadeAgain)
{
  const KaString standard(L"Standard");
  const auto styles = [&] { return KaDbDictionary::cast(styleEntry().safeOpenObject(KaDb::kForWrite).get()); };
  const auto auditCurrent = [&](bool fix, KaDbObjectId& stored) {
    LineAudit run(fix);
    KaSysVarAuditor<KaDbObjectId>(m_pDb.get(), L"CMLSTYLE", stored, KaDbObjectId(), &run).ValidateMLStyle();
    return run.lines;
  };
  const struct
  {
    const char* what;
    bool replaceWithXrecord;
  } cases[] = {{"no entry", false}, {"an entry of another kind", true}};
  for (const auto& c : cases)
  {
    {
      KaDbDictionaryPtr pStyles = styles();
      const KaDbObjectId old = pStyles->getAt(standard);
      pStyles->remove(standard);
      KaDbObjectPtr(old.safeOpenObject(KaDb::kForWrite))->erase();
      if (c.replaceWithXrecord)
      {
        KaDbXrecordPtr pOther = KaDbXrecord::createObject();
        pStyles->setAt(standard, pOther.get());
      }
    }
    KaDbObjectId stored;
    const std::vector<std::string> checked = auditCurrent(false, stored);
    ASSERT_EQ(checked.size(), 1u) << c.what;
    EXPECT_NE(checked[0].find("| Standard"), std::string::npos) << checked[0];
    EXPECT_TRUE(stored.isNull()) << c.what;

    EXPECT_EQ(auditCurrent(true, stored).size(), 1u) << c.what;
    ASSERT_FALSE(stored.isNull()) << c.what;
    EXPECT_EQ(styles()->getAt(standard), stored) << c.what;
    EXPECT_FALSE(KaDbMlineStyle::cast(stored.safeOpenObject(KaDb::kForRead).get()).isNull()) << c.what;
    // Repaired for good.
    EXPECT_TRUE(auditCurrent(true, stored).empty()) << c.what;
  }
}

// Something else under the standard style's name is replaced by a standard style and erased, not left owned by
// nothing.
TEST_F(DefaultStylesAudit, AStandardEntryOfAnotherKindIsReplacedAndErased)
{
  const KaString standard(L"Standard");
  KaDbObjectId other;
  {
    KaDbDictionaryPtr pStyles = KaDbDictionary::cast(styleEntry().safeOpenObject(KaDb::kForWrite).get());
    KaDbObjectPtr(pStyles->getAt(standard).safeOpenObject(KaDb::kForWrite))->erase();
    pStyles->remove(standard);
    KaDbXrecordPtr pOther = KaDbXrecord::createObject();
    other = pStyles->setAt(standard, pOther.get());
  }
  LineAudit repaired(true);
  audit(repaired);
  EXPECT_TRUE(repaired.says(kStandardMissing)) << ::testing::PrintToString(repaired.lines);
  EXPECT_TRUE(other.isErased());
  KaDbDictionaryPtr pStyles = KaDbDictionary::cast(styleEntry().safeOpenObject(KaDb::kForRead).get());
  EXPECT_FALSE(KaDbMlineStyle::cast(pStyles->getAt(standard).openObject(KaDb::kForRead).get()).isNull());
  pStyles.release();
  EXPECT_TRUE(lines(true).empty());
}

// An entry that names what another owner holds (a damaged file's) is taken out, and the object stays.
TEST_F(DefaultStylesAudit, AStandardEntryNamingAnotherOwnersObjectLeavesTheObjectAlone)
{
  const KaString standard(L"Standard");
  const KaDbObjectId layerZero = m_pDb->getLayerZeroId();
  {
    KaDbDictionaryPtr pStyles = KaDbDictionary::cast(styleEntry().safeOpenObject(KaDb::kForWrite).get());
    KaDbObjectPtr(pStyles->getAt(standard).safeOpenObject(KaDb::kForWrite))->erase();
    pStyles->remove(standard);
    KaDbObjectPtr pLayer = layerZero.safeOpenObject(KaDb::kForWrite);
    pStyles->setAt(standard, pLayer.get());
    pLayer->setOwnerId(m_pDb->getLayerTableId());
  }
  LineAudit repaired(true);
  audit(repaired);
  EXPECT_TRUE(repaired.says(kStandardMissing)) << ::testing::PrintToString(repaired.lines);
  EXPECT_FALSE(layerZero.isErased());
  KaDbDictionaryPtr pStyles = KaDbDictionary::cast(styleEntry().safeOpenObject(KaDb::kForRead).get());
  EXPECT_FALSE(KaDbMlineStyle::cast(pStyles->getAt(standard).openObject(KaDb::kForRead).get()).isNull());
}
