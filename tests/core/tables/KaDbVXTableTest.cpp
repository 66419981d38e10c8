/*
 * Covers the VX table, whose records each point to a viewport, and the rules by which it differs
 * from other symbol tables. Records are filed in a table of a fresh database, where the table
 * itself may rename them, and are then copied through a DWG filer, audited or converted for a
 * save. Conversions and audits can erase records and whole tables, so the tests keep ids and ask
 * those afterwards.
 */
#include "KaCoreFixture.h"
#include "KaDbVXTable.h"
#include "KaDbVXTableImpl.h"
#include "KaDbVXTableRecord.h"
#include "KaDbVXTableRecordImpl.h"
#include "KaError_DuplicateRecordName.h"
#include "KaMemoryDwgFiler.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"
#include "KaTablesTestHost.h"

namespace
{
class VXTable : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    m_pTable = KaDbVXTable::createObject();
    m_pDb->addKaDbObject(m_pTable);
  }
  // Table first, then database, both before the base class tears down and while m_host still
  // exists.
  void TearDown() override
  {
    m_pTable.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // The name passed in is only a proposal: add may replace it, as it does for the second record of
  // a table. A viewport left out stays null, which is what the audit looks for.
  KaDbVXTableRecordPtr addRecord(const wchar_t* name, const KaDbObjectId& viewport = KaDbObjectId())
  {
    KaDbVXTableRecordPtr p = KaDbVXTableRecord::createObject();
    p->setName(KaString(name));
    p->setViewportEntityId(viewport);
    m_pTable->add(p);
    return p;
  }
  // A newly filed object gives a valid id in this database, which is all the records store.
  KaDbObjectId viewport() { return m_pDb->addKaDbObject(newObject()); }
  KaDbVXTableImpl* impl() { return KaDbVXTableImpl::getImpl(m_pTable.get()); }

  KaStaticRxObject<KaTablesTestHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbVXTablePtr m_pTable;
};
} // namespace

TEST_F(VXTable, RecordKeepsItsViewportAndAnyName)
{
  KaDbVXTableRecordPtr p = KaDbVXTableRecord::createObject();
  EXPECT_TRUE(p->isViewportOn());
  EXPECT_TRUE(p->viewportEntityId().isNull());
  EXPECT_TRUE(p->prevActiveRecordId().isNull());
  // The empty name, the colon, the star and the leading blank all come back unchanged: the setter
  // neither refuses nor trims.
  for (const wchar_t* name : {L"", L"a:b", L"*", L" lead"})
  {
    p->setName(KaString(name));
    EXPECT_EQ(p->getName(), KaString(name));
  }

  const KaDbObjectId vp = viewport();
  KaDbVXTableRecordPtr pPrevious = addRecord(L"");
  // All three fields are moved away from the values checked above, so the copy cannot pass by
  // keeping its defaults.
  p->setViewportOn(false);
  p->setViewportEntityId(vp);
  p->setPrevActiveRecordId(pPrevious->objectId());
  KaMemoryDwgFiler dwg;
  dwg.setFilerType(KaDb::kCopyFiler);
  p->dwgOutFields(&dwg);
  KaDbVXTableRecordPtr q = KaDbVXTableRecord::createObject();
  dwg.rewind();
  ASSERT_EQ(q->dwgInFields(&dwg), eOk);
  EXPECT_FALSE(q->isViewportOn());
  EXPECT_EQ(q->viewportEntityId(), vp);
  EXPECT_EQ(q->prevActiveRecordId(), pPrevious->objectId());

  // A save conversion erases a record: the table is rebuilt from the viewports when needed. A DWG that
  // holds the table keeps it while viewports cannot rebuild it (they are carried).
  KaDbVXTableRecordImpl* pImpl = KaDbVXTableRecordImpl::getImpl(pPrevious.get());
  const KaDbObjectId previous = pPrevious->objectId();
  // The same record goes through all three DWG versions and must survive each. The DXF conversion
  // comes last because it erases the record and returns false.
  for (const KaDb::DwgVersion version : {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000})
  {
    pImpl->decomposeObject(pPrevious.get(), KaDb::kDwg, version);
    EXPECT_FALSE(previous.isErased()) << int(version);
  }
  EXPECT_FALSE(pImpl->decomposeObject(pPrevious.get(), KaDb::kDxf, KaDb::kDHL_2000));
  EXPECT_TRUE(previous.isErased());
}

// The second record is called "1" whatever name it brings, and the third keeps its empty name
// although the first is unnamed as well. Uniqueness is therefore only enforced for the second one.
TEST_F(VXTable, SecondRecordIsNamedOneAndOnlyItIsChecked)
{
  KaDbVXTableRecordPtr pFirst = addRecord(L"");
  EXPECT_EQ(pFirst->getName(), KaString());
  KaDbVXTableRecordPtr pSecond = addRecord(L"other");
  EXPECT_EQ(pSecond->getName(), KaString(L"1"));
  KaDbVXTableRecordPtr pThird = addRecord(L"");
  EXPECT_EQ(pThird->getName(), KaString());
  EXPECT_EQ(impl()->itemCount(), 3u);

  KaDbVXTablePtr pOther = KaDbVXTable::createObject();
  m_pDb->addKaDbObject(pOther);
  KaDbVXTableRecordPtr pNamed = KaDbVXTableRecord::createObject();
  pNamed->setName(KaString(L"1"));
  pOther->add(pNamed);
  // As the second record it would be given the name "1", which the first already has, so add
  // throws even though pClash was never named.
  KaDbVXTableRecordPtr pClash = KaDbVXTableRecord::createObject();
  EXPECT_EQ(kaResultOf([&] { pOther->add(pClash); }), eDuplicateRecordName);
  // The rebuild needs the sheet's block: a drawing without a block table has none to name.
  EXPECT_NE(kaResultOf([&] { KaDbVXTable::updateVxTable(m_pDb.get()); }), eOk);
  EXPECT_EQ(kaResultOf([&] { KaDbVXTable::updateVxTable(nullptr); }), eNoDatabase);
}

TEST_F(VXTable, AuditRemovesRecordsWithoutViewports)
{
  // With two empty records the first goes for its null viewport, and the one then left alone goes
  // as the only empty record. A single empty record gets just the latter message. Beside a record
  // with a viewport the empty one is kept and nothing is reported.
  struct Case
  {
    const char* name;
    int nullRecords;
    bool good;
    std::vector<const wchar_t*> values;
  } cases[] = {
      {"two empty records", 2, false, {L"Viewport Id is Null", L"There is only one empty VX record"}},
      {"one empty record", 1, false, {L"There is only one empty VX record"}},
      {"empty and good", 1, true, {}},
  };
  for (const Case& c : cases)
  {
    KaDbVXTablePtr pTable = KaDbVXTable::createObject();
    m_pDb->addKaDbObject(pTable);
    std::vector<KaDbVXTableRecordPtr> records;
    for (int i = 0; i < c.nullRecords; ++i)
    {
      records.push_back(KaDbVXTableRecord::createObject());
      pTable->add(records.back());
    }
    if (c.good)
    {
      KaDbVXTableRecordPtr p = KaDbVXTableRecord::createObject();
      p->setViewportEntityId(viewport());
      pTable->add(p);
    }
    // The test lets go of the records before the audit, so none is still held here when the audit
    // erases it.
    for (KaDbVXTableRecordPtr& p : records)
      p.release();
    KaRecordingAudit audit;
    audit.setFixErrors(true);
    // auditVX returns true when it finds nothing to report and false when it removed something.
    EXPECT_EQ(KaDbVXTableImpl::getImpl(pTable.get())->auditVX(&audit), c.values.empty()) << c.name;
    ASSERT_EQ(audit.lines.size(), c.values.size()) << c.name;
    for (std::size_t i = 0; i < c.values.size(); ++i)
    {
      EXPECT_EQ(audit.lines[i].value, KaString(c.values[i])) << c.name;
      EXPECT_EQ(audit.lines[i].fix, KaString(L"Removed")) << c.name;
    }
    int live = 0;
    // Erased ids stay in the list, so they have to be told apart here; each one not erased adds 1.
    // Expected are 0 without a good record and 1 + 1 = 2 with it.
    for (const KaDbObjectId& id : KaDbVXTableImpl::getImpl(pTable.get())->items())
      live += !id.isErased();
    EXPECT_EQ(live, c.good ? c.nullRecords + 1 : 0) << c.name;
  }
}

TEST_F(VXTable, DwgAfter2000HasNoTable)
{
  struct Case
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    bool erased;
  } cases[] = {{KaDb::kDwg, KaDb::kDHL_2000, false}, {KaDb::kDxf, KaDb::kDHL_2018, false}, {KaDb::kDwg, KaDb::kDHL_2004, true}};
  for (const Case& c : cases)
  {
    KaDbVXTablePtr pTable = KaDbVXTable::createObject();
    // The id is taken on adding, since the table may be erased by the next call. 2000 is the last
    // DWG version here that keeps the table, and a DXF keeps it even for 2018; DWG 2004 erases it.
    const KaDbObjectId id = m_pDb->addKaDbObject(pTable);
    KaDbVXTableImpl::getImpl(pTable.get())->decomposeObject(pTable.get(), c.type, c.version);
    EXPECT_EQ(id.isErased(), c.erased) << c.type << " " << c.version;
  }
}
