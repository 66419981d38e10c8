/*
 * Checks how a dictionary is changed for older file versions before a save and put right after a
 * load, and how an audit treats damaged entries. For R14, save() shortens long keys; for R13 it
 * puts the hard flag into extended data; load() restores what was stored and clears it away. The
 * host collects warnings and message texts for the tests to count. The audit tests bypass setAt()
 * or alter a stub to build damaged states, and read the printed lines from RecordingAudit.
 */
#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryImpl.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <vector>

namespace
{
// Audit lines as they are printed.
class RecordingAudit : public KaDbAuditInfo
{
public:
  // Keeps the value of each printed line. Lines and counted errors are separate: a repair may
  // print a line without adding to numErrors().
  void printError(const KaRxObject*, const KaString& value, const KaString& validation,
                  const KaString& fix) override
  {
    values.push_back(value);
  }
  std::vector<KaString> values;
};

class DictionaryConversion : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    m_pDict = KaDbDictionary::createObject();
    m_pDb->addKaDbObject(m_pDict);
  }
  void TearDown() override
  {
    m_pDict.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbObjectId addEntry(const KaString& key) { return m_pDict->setAt(key, KaDbXrecord::createObject()); }
  // One save and one load of the dictionary, as the file module runs them.
  void save(KaDb::SaveType type, KaDb::DwgVersion version)
  {
    KaDbObjectImpl::getImpl(m_pDict.get())->decomposeForSave(m_pDict.get(), type, version);
    // Clearing the flag lets the next save of the same dictionary start from the same stub state.
    static_cast<KaDbStub*>(m_pDict->objectId())->setFlags(kStubOwnershipChecked, false);
  }
  void load(KaDb::SaveType type, KaDb::DwgVersion version)
  {
    static_cast<KaDbStub*>(m_pDict->objectId())->setFlags(kStubComposedForLoad, false);
    m_pDict->composeForLoad(type, version, nullptr);
  }
  std::vector<KaString> keys() const
  {
    std::vector<KaString> result;
    // The order is sorted, so expected lists follow the keys and not the order of adding.
    for (KaDbDictionaryIteratorPtr it = m_pDict->newIterator(KaRx::kDictSorted); !it->done(); it->next())
      result.push_back(it->name());
    return result;
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbDictionaryPtr m_pDict;
};

TEST_F(DictionaryConversion, OldStyleKeys)
{
  // Letters go to upper case and blanks to underscores. The last key is too long and is cut to 26
  // characters, A_KEY_THAT_IS_CLEARLY_LONG.
  struct Case
  {
    const wchar_t* key;
    const wchar_t* old;
  } cases[] = {{L"short", L"SHORT"},
               {L"with blank", L"WITH_BLANK"},
               {L"a key of exactly thirty-one ch", L"A_KEY_OF_EXACTLY_THIRTY-ONE_CH"},
               {L"a key that is clearly longer than thirty-one", L"A_KEY_THAT_IS_CLEARLY_LONG"}};
  for (const Case& c : cases)
    EXPECT_EQ(KaDbDictionaryImpl::oldStyleKey(c.key), KaString(c.old)) << c.key;
}

TEST_F(DictionaryConversion, LongKeyShortenedForR14AndRestoredAfterADwgRoundTrip)
{
  const KaString full(L"a forty character key for an old version"); // 40 characters
  const KaDbObjectId entry = addEntry(full);
  const KaString cut(L"A_FORTY_CHARACTER_KEY_FOR_");

  struct Case
  {
    KaDb::SaveType type;
    bool restored;
  } cases[] = {{KaDb::kDwg, true}, {KaDb::kDxf, false}};
  for (const Case& c : cases)
  {
    // Both cases run with roundTrip on; even so, DXF keeps just the short key, while DWG stores
    // the full one for the load.
    m_host.roundTrip = true;
    m_host.texts.clear();
    save(c.type, KaDb::kDHL_R14);
    EXPECT_EQ(keys(), std::vector<KaString>{cut});
    // A key the file keeps only short is named; one kept for the later load is not.
    EXPECT_EQ(m_host.texts.size(), c.restored ? 0u : 1u) << c.type;
    if (!m_host.texts.empty())
      EXPECT_NE(m_host.texts[0].toUtf8().find(": key \"a forty character key for an old version\" written as "
                                              "\"A_FORTY_CHARACTER_KEY_FOR_\", DXF AC1014 cannot hold it"),
                std::string::npos)
          << m_host.texts[0].toUtf8();
    EXPECT_EQ(m_pDict->getAt(cut), entry);
    load(c.type, KaDb::kDHL_R14);
    EXPECT_EQ(keys(), std::vector<KaString>{c.restored ? full : cut}) << c.type;
    EXPECT_TRUE(m_pDict->extensionDictionary().isNull()) << "nothing left behind";
    // Where the load did not restore the key, this rename gives the full one back, so that a case
    // added after it starts alike.
    if (!c.restored)
      m_pDict->setName(cut, full);
  }
}

TEST_F(DictionaryConversion, KeysMeetingTheSameOldKeyGetCounters)
{
  addEntry(L"a long key shared by two entries, number one");
  addEntry(L"a long key shared by two entries, number two");
  addEntry(L"a long key shared by two entries, number three");
  addEntry(L"Model"); // upper-cased only: keys go without case, nothing is lost
  save(KaDb::kDxf, KaDb::kDHL_R14);
  // One entry keeps the plain 26-character cut ending in TWO_E. The other two would meet it, so
  // their last character gives way to a counter, 0 and 1, and the length stays 26. Sorting puts
  // the digits before E.
  EXPECT_EQ(keys(), (std::vector<KaString>{L"A_LONG_KEY_SHARED_BY_TWO_0", L"A_LONG_KEY_SHARED_BY_TWO_1",
                                           L"A_LONG_KEY_SHARED_BY_TWO_E", L"MODEL"}));
  // One message for each shortened key; MODEL gives none.
  EXPECT_EQ(m_host.texts.size(), 3u);
}

TEST_F(DictionaryConversion, HardFlagTravelsInExtendedDataForR13)
{
  m_pDict->setTreatElementsAsHard(true);
  save(KaDb::kDwg, KaDb::DwgVersion(18));
  KaResBufPtr pAcad = m_pDict->xData(L"ACAD");
  ASSERT_FALSE(pAcad.isNull());
  EXPECT_EQ(pAcad->next()->getString(), KaString(L"TREAT_AS_HARD"));
  EXPECT_EQ(pAcad->next()->next()->getInt16(), 1);

  // With the flag off in memory, a hard dictionary after the load can only come from the extended
  // data.
  m_pDict->setTreatElementsAsHard(false);
  load(KaDb::kDwg, KaDb::DwgVersion(18));
  EXPECT_TRUE(m_pDict->isTreatElementsAsHard());
  // Either the whole section is gone or just its 1001 group is left.
  EXPECT_TRUE(m_pDict->xData(L"ACAD").isNull() || m_pDict->xData(L"ACAD")->next().isNull());
}

TEST_F(DictionaryConversion, DamagedRoundTripDataIsReportedAndSkipped)
{
  // A short key without its full key, and a hard-flag marker without its value.
  const KaDbObjectId entry = addEntry(L"SHORT");
  {
    KaDbXrecordPtr pRec = m_pDict->createXrecord(L"ACAD_XREC_ROUNDTRIP");
    KaResBufPtr pChain = KaResBuf::newRb(102, KaString(L"EXTNAMES"));
    pChain->setNext(KaResBuf::newRb(1, KaString(L"SHORT")).get());
    pRec->setFromRbChain(pChain.get());
  }
  KaResBufPtr pAcad = KaResBuf::newRb(1001, KaString(L"ACAD"));
  pAcad->setNext(KaResBuf::newRb(1000, KaString(L"TREAT_AS_HARD")).get());
  m_pDict->setXData(pAcad.get());
  load(KaDb::kDwg, KaDb::DwgVersion(18));
  EXPECT_EQ(m_pDict->getAt(L"SHORT"), entry);
  EXPECT_FALSE(m_pDict->isTreatElementsAsHard());
  EXPECT_EQ(m_host.warnings, (std::vector<KaResult>{eInvalidResBuf, eInvalidResBuf}));
}

TEST_F(DictionaryConversion, ExtensionDictionaryBecomesHardOnLoad)
{
  KaSmartPtr<KaTestObject> pOwner = newObject();
  m_pDb->addKaDbObject(pOwner);
  pOwner->createExtensionDictionary();
  KaDbDictionaryPtr pXDict = pOwner->extensionDictionary().safeOpenObject(KaDb::kForWrite);
  // Taken off by hand, so that the load has something to correct.
  pXDict->setTreatElementsAsHard(false);
  static_cast<KaDbStub*>(pXDict->objectId())->setFlags(kStubComposedForLoad, false);
  pXDict->composeForLoad(KaDb::kDwg, KaDb::kDHL_2018, nullptr);
  EXPECT_TRUE(pXDict->isTreatElementsAsHard());
}

TEST_F(DictionaryConversion, AuditRemovesSecondReferencesAndEntriesThatDoNotOpen)
{
  // A damaged file: the same id under a second key, and a key whose object is erased.
  KaDbDictionaryImpl* pImpl = KaDbDictionaryImpl::getImpl(m_pDict.get());
  // Adds an item without going through setAt(), so that one id can stand under two keys. The item
  // goes to the end of the list, find() gives the sorted position of its key, and the index
  // receives the slot number there, which is size() - 1 once the item is appended.
  auto putRaw = [&](const wchar_t* key, const KaDbObjectId& id) {
    pImpl->items().append(KaDbDictItem(KaString(key), id));
    KaUInt32 position = 0;
    pImpl->find(KaString(key), position);
    pImpl->index().insertAt(position, pImpl->items().size() - 1);
  };
  const KaDbObjectId first = addEntry(L"FIRST");
  putRaw(L"SECOND", first);
  const KaDbObjectId gone = addEntry(L"GONE");
  {
    KaDbObjectPtr p = gone.safeOpenObject(KaDb::kForWrite);
    p->erase();
  }
  // The key goes in by hand after the erase, so the dictionary holds an id that no longer opens.
  putRaw(L"GONE", gone);

  RecordingAudit audit;
  audit.setFixErrors(true);
  m_pDict->audit(&audit);
  EXPECT_EQ(audit.values.size(), 2u);
  EXPECT_EQ(audit.numErrors(), 1) << "only the entry that does not open is counted";
  EXPECT_EQ(keys(), std::vector<KaString>{L"FIRST"});
  // The visited mark must not outlive the audit.
  EXPECT_FALSE(static_cast<KaDbStub*>(first)->isSet(kStubAuditVisited));
}

TEST_F(DictionaryConversion, AuditGivesAnEntryWithoutOwnerToTheDictionary)
{
  // A file that named no owner (an R13 DXF object names its dictionary only among its reactors).
  const KaDbObjectId entry = addEntry(L"ORPHAN");
  const KaDbObjectId owned = addEntry(L"OWNED");
  static_cast<KaDbStub*>(entry)->setOwner(nullptr);
  // The pass without fixing comes first: once the owner is repaired, there is nothing left to
  // report.
  for (const bool fix : {false, true})
  {
    RecordingAudit audit;
    audit.setFixErrors(fix);
    m_pDict->audit(&audit);
    ASSERT_EQ(audit.values.size(), 1u);
    EXPECT_EQ(audit.numErrors(), 1);
    EXPECT_EQ(audit.numFixes(), fix ? 1 : 0);
    EXPECT_EQ(entry.safeOpenObject()->ownerId(), fix ? m_pDict->objectId() : KaDbObjectId());
  }
  EXPECT_EQ(owned.safeOpenObject()->ownerId(), m_pDict->objectId());
  RecordingAudit again;
  again.setFixErrors(true);
  m_pDict->audit(&again);
  EXPECT_TRUE(again.values.empty());
}
} // namespace
