/*
 * Checks what a symbol table record keeps about itself: its name, its flag byte and its link to an
 * external reference block, through DWG and DXF, erasing and the audit. Application records serve
 * as the concrete class throughout. Flags and awkward names are often written straight into the
 * implementation object, which sets up states that the public setters would not give. The audit
 * tests also install a query that tells which blocks are external references, and it must be taken
 * out again after each test.
 */
#include "KaTablesFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbRegAppTableRecordImpl.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaResBuf.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

namespace
{
class SymbolTableRecord : public KaTablesTest
{
protected:
  // The record belongs to no table, so its name is not compared with others. The flags go in
  // directly, as a whole byte, so a test can combine bits freely.
  KaDbRegAppTableRecordPtr record(const wchar_t* name, KaUInt8 flags = 0)
  {
    KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
    p->setName(name);
    KaDbRegAppTableRecordImpl::getImpl(p.get())->m_flags = flags;
    return p;
  }
  static KaUInt8 flagsOf(const KaDbRegAppTableRecord* p) { return KaDbRegAppTableRecordImpl::getImpl(p)->m_flags; }
};
} // namespace

// This rule differs from the one in KaDbSymUtil: an empty name passes with -1, and a bar is
// accepted inside a name without being asked for. A star is accepted only in front, only with
// allowStar, and only if something follows it.
TEST_F(SymbolTableRecord, NameRuleGivesThePositionOfTheFirstBadCharacter)
{
  const struct
  {
    const wchar_t* name;
    bool allowStar;
    int expected;
  } cases[] = {
      {L"A B", false, -1}, {L" AB", false, 0}, {L"AB ", false, 2}, {L"A|B", false, -1}, {L"|AB", false, 0},
      {L"*U1", false, 0},  {L"*U1", true, -1}, {L"*", true, 0},    {L"A*B", false, 1}, {L"A/B", false, 1},
      {L"A\tB", false, 1}, {L"", false, -1},   {L"A:B", false, 1}, {L"\u00C4rger", false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KaDbSymbolTableRecordImpl::verifyName(KaString(c.name), c.allowStar), c.expected)
        << KaString(c.name).toUtf8();
  // The whole name is judged, however long.
  KaString longName;
  for (int i = 0; i < 5000; ++i)
    longName += L"a";
  EXPECT_EQ(KaDbSymbolTableRecordImpl::verifyName(longName + L":", false), 5000);
}

// All cases write 0x31, that is 0x20, 0x10 and 0x01. The 2004 file gives back 0x70: 0x01 is lost
// and 0x40 is added. The 2007 file keeps 0x10 alone, and the undo filer returns the byte
// unchanged.
TEST_F(SymbolTableRecord, DwgFlagsFollowTheVersionAndTheFiler)
{
  const struct
  {
    KaDb::FilerType type;
    KaDb::DwgVersion version;
    KaUInt8 read;
  } cases[] = {
      {KaDb::kFileFiler, KaDb::kDHL_2004, 0x70}, // referenced is always written
      {KaDb::kFileFiler, KaDb::kDHL_2007, 0x10}, // only dependence is kept
      {KaDb::kUndoFiler, KaDb::kDHL_2018, 0x31}, // the whole byte
  };
  // Only the id makes the round trip, so a plain application record will do as the block.
  const KaDbObjectId block = m_pDb->addKaDbObject(KaDbRegAppTableRecord::createObject().get());
  for (const auto& c : cases)
  {
    KaDbRegAppTableRecordPtr p = record(L"X", 0x31);
    KaDbRegAppTableRecordImpl::getImpl(p.get())->m_xrefBlockId = block;
    KaMemoryDwgFiler filer;
    filer.setFilerType(c.type);
    filer.setVersion(c.version);
    p->dwgOutFields(&filer);
    KaDbRegAppTableRecordPtr q = KaDbRegAppTableRecord::createObject();
    // The same filer is read back, so it must return to its start before the new record reads from
    // it.
    filer.rewind();
    ASSERT_EQ(q->dwgInFields(&filer), eOk);
    EXPECT_EQ(flagsOf(q.get()), c.read) << c.type << " " << c.version;
    EXPECT_EQ(q->getName(), L"X");
    EXPECT_EQ(KaDbSymbolTableRecordImpl::xRefBlockId(q.get()), block);
  }
}

// Of 0x41 only 0x01 reaches group 70 on output, yet on input 0x41 is stored whole. The bit is
// dropped by writing, not by reading.
TEST_F(SymbolTableRecord, DxfDropsTheReferencedBitAndNeedsANameAndFlags)
{
  KaDbRegAppTableRecordPtr p = record(L"APP", 0x41);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  bool saw71 = false;
  for (const auto& g : dxf.groups)
  {
    if (g.code == 70)
      EXPECT_EQ(g.integer, 1);
    saw71 = saw71 || g.code == 71;
  }
  EXPECT_FALSE(saw71);

  // Builds a record's DXF data with just the groups listed, in that order, so that a required one
  // can be left out. Group 70 carries 0x41 and other integer groups carry 5. Each call reads into
  // a fresh record, which is returned with the result code.
  const auto read = [&](std::initializer_list<int> codes) {
    KaMemoryDxfFiler in;
    in.setVersion(KaDb::kDHL_2018);
    in.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
    in.wrSubclassMarker(KaString(L"AcDbRegAppTableRecord"));
    for (int code : codes)
    {
      if (code == 2)
        in.wrString(2, KaString(L"NAME"));
      else
        in.wrInt16(code, code == 70 ? 0x41 : 5);
    }
    KaDbRegAppTableRecordPtr q = KaDbRegAppTableRecord::createObject();
    const KaResult res = q->dxfInFields(&in);
    return std::make_pair(res, q);
  };
  EXPECT_EQ(read({2, 70}).first, eOk);
  EXPECT_EQ(flagsOf(read({2, 70}).second.get()), 0x41);
  // A missing flags group gives 155, a missing name 37. The last case lacks both, and the name's
  // code is the one returned.
  EXPECT_EQ(read({2}).first, 155);
  EXPECT_EQ(read({70}).first, 37);
  EXPECT_EQ(read({71}).first, 37);
  auto [res, q] = read({2, 70, 71});
  EXPECT_EQ(KaDbRegAppTableRecordImpl::getImpl(q.get())->m_extra, 5);
  // The extra byte goes through DWG.
  KaMemoryDwgFiler dwg;
  q->dwgOutFields(&dwg);
  KaDbRegAppTableRecordPtr r = KaDbRegAppTableRecord::createObject();
  dwg.rewind();
  ASSERT_EQ(r->dwgInFields(&dwg), eOk);
  EXPECT_EQ(KaDbRegAppTableRecordImpl::getImpl(r.get())->m_extra, 5);
}

TEST_F(SymbolTableRecord, TheDrawingsACADApplicationRefusesToBeErased)
{
  KaDbRegAppTablePtr pTable = KaDbRegAppTable::createObject();
  const KaDbObjectId tableId = m_pDb->addKaDbObject(pTable.get());
  // The database reaches its application table through this slot, so it must be filled before
  // getRegAppAcadId can find the record.
  KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kRegAppTable) = tableId;
  const KaDbObjectId acad = pTable->add(record(L"ACAD").get());
  const KaDbObjectId other = pTable->add(record(L"OTHER").get());
  pTable.release();
  EXPECT_EQ(m_pDb->getRegAppAcadId(), acad);
  // The refusal comes back as a result code, not as an exception. The other record in the same
  // table erases normally, so the refusal belongs to ACAD and not to the table.
  EXPECT_EQ(acad.openObject(KaDb::kForWrite)->erase(), 116);
  EXPECT_EQ(other.openObject(KaDb::kForWrite)->erase(), eOk);
  EXPECT_EQ(KaDbSymUtil::getRegAppId(KaString(L"acad"), m_pDb.get()), acad);
  // This record was erased just above, so the lookup by name must no longer return it.
  EXPECT_TRUE(KaDbSymUtil::getRegAppId(KaString(L"other"), m_pDb.get()).isNull());
}

TEST_F(SymbolTableRecord, EmptyDxfNamesAreRefusedOnOutput)
{
  KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  EXPECT_EQ(codeOf([&] { p->dxfOutFields(&dxf); }), 37);
}

namespace
{
// What the block records will answer: here every record named "XREF1" is an attached reference with a path.
bool xref1IsAnXref(const KaDbObjectId& id, KaDbSymbolTableRecordImpl::XrefBlockInfo& info)
{
  // An id that yields no name counts as no block, and the query then answers false.
  info.name = KaDbSymUtil::getSymbolName(id);
  info.isBlock = !info.name.isEmpty();
  info.isXref = info.name == L"XREF1";
  info.path = info.isXref ? KaString(L"/drawings/xref1.dwg") : KaString();
  return info.isBlock;
}

// Keeps two tables open for the length of a test: one holds the audited records, the other the
// blocks that they may depend on. Tests add to either and then call audit.
class RecordAudit : public SymbolTableRecord
{
protected:
  // Joins the three texts of each report into one line, so that tests can compare or search plain
  // strings.
  struct RecordingLines : KaDbAuditInfo
  {
    void printError(const KaRxObject*, const KaString& value, const KaString& validation, const KaString& fix) override
    {
      lines.push_back((value + L" / " + validation + L" / " + fix).toUtf8());
    }
    std::vector<std::string> lines;
  };


  void SetUp() override
  {
    SymbolTableRecord::SetUp();
    m_pTable = KaDbRegAppTable::createObject();
    m_pDb->addKaDbObject(m_pTable.get());
    // A table of records stands in for the block table: the audit looks blocks up by name there.
    m_pBlocks = KaDbRegAppTable::createObject();
    KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kBlockTable) = m_pDb->addKaDbObject(m_pBlocks.get());
    // The query is set on the class, not on a drawing, so it would outlive this test if TearDown
    // did not clear it.
    KaDbSymbolTableRecordImpl::setXrefBlockQuery(&xref1IsAnXref);
  }
  // The two table pointers are let go before the base fixture takes down what they belong to.
  void TearDown() override
  {
    KaDbSymbolTableRecordImpl::setXrefBlockQuery(nullptr);
    m_pTable.release();
    m_pBlocks.release();
    SymbolTableRecord::TearDown();
  }
  // The order of the two checks matters. Removing a dependence makes the bar in the name illegal,
  // and the name check has to run afterwards to see that. For "XREF1|Walls" without its block this
  // gives two lines from one call.
  std::vector<std::string> audit(const KaDbObjectId& id, bool fix)
  {
    RecordingLines lines;
    lines.setFixErrors(fix);
    KaDbSymbolTableRecordPtr p = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    KaDbSymbolTableRecordImpl::getImpl(p.get())->verifyXrefDependence(&lines);
    KaDbSymbolTableRecordImpl::getImpl(p.get())->verifyName(&lines);
    return lines.lines;
  }
  // Marks the record as dependent, bit 0x10, but leaves its block id unset, which is the gap the
  // audit has to deal with. The pointer goes out of scope on return, so the audit can open the
  // record by id.
  KaDbObjectId dependent(const wchar_t* name)
  {
    KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
    KaDbSymbolTableRecordImpl::getImpl(p.get())->setKeyName(KaString(name));
    KaDbSymbolTableRecordImpl::getImpl(p.get())->m_flags = 0x10;
    return m_pTable->add(p.get());
  }
  KaDbRegAppTablePtr m_pTable;
  KaDbRegAppTablePtr m_pBlocks;
};
} // namespace

// The part of "XREF1|Walls" before the bar names the block. With fixing on, the audit stores that
// block's id in the record, so a second run finds nothing to report.
TEST_F(RecordAudit, ADependentRecordFindsItsReferenceBlockByName)
{
  KaDbRegAppTableRecordPtr pBlock = KaDbRegAppTableRecord::createObject();
  pBlock->setName(L"XREF1");
  const KaDbObjectId block = m_pBlocks->add(pBlock.get());
  pBlock.release();
  const KaDbObjectId id = dependent(L"XREF1|Walls");
  const std::vector<std::string> expected = {"Is externally dependent on an Xref, but XRefBlockId (XREF1) / Invalid / Created"};
  EXPECT_EQ(audit(id, true), expected);
  EXPECT_EQ(KaDbSymbolTableRecordImpl::xRefBlockId(KaDbSymbolTableRecord::cast(id.openObject().get()).get()), block);
  EXPECT_TRUE(audit(id, true).empty());
}

// The block table is empty here, so "XREF1" cannot be found. The first report covers the lost
// dependence, the second the bar that is no longer allowed.
TEST_F(RecordAudit, WithoutItsBlockADependentRecordLosesDependenceAndBar)
{
  const KaDbObjectId id = dependent(L"XREF1|Walls");
  const std::vector<std::string> found = audit(id, true);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].rfind("Is externally dependent on an Xref, but Xref BlockRecord (", 0), 0u) << found[0];
  EXPECT_TRUE(found[0].find("/ Removed dependence") != std::string::npos) << found[0];
  EXPECT_EQ(found[1].rfind("Non Xref-dependent record contains vertical bar. / Invalid / ", 0), 0u) << found[1];
  KaDbSymbolTableRecordPtr p = KaDbSymbolTableRecord::cast(id.openObject().get());
  EXPECT_FALSE(p->isDependent());
  EXPECT_EQ(p->getName().find(L'|'), -1);
}

TEST_F(RecordAudit, BadNamesAreReportedAndRepairedOnlyWhenFixing)
{
  KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
  // setKeyName stores the name unchecked; setName would refuse the colon.
  KaDbSymbolTableRecordImpl::getImpl(p.get())->setKeyName(KaString(L"A:B"));
  const KaDbObjectId id = m_pTable->add(p.get());
  p.release();
  KaDbSymbolTableRecordImpl::setXrefBlockQuery(nullptr); // names are judged without the block records
  // Without fixing, the fault is reported but the stored name stays "A:B".
  ASSERT_EQ(audit(id, false).size(), 1u);
  EXPECT_EQ(KaDbSymUtil::getSymbolName(id), L"A:B");
  const std::vector<std::string> found = audit(id, true);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].rfind("Character(s) in record name / Invalid / ", 0), 0u) << found[0];
  // The exact repaired name is left open; it only has to pass the rule.
  EXPECT_EQ(KaDbSymbolTableRecordImpl::verifyName(KaDbSymUtil::getSymbolName(id), false), -1);
}

TEST_F(SymbolTableRecord, ExtendedDataNamesOnlyRegisteredApplications)
{
  // Registers ACAD in the drawing, so that one of the two application names below is known.
  kadbCreateStandardTables(m_pDb.get());
  const KaDbObjectId id = m_pDb->addKaDbObject(KaDbRegAppTableRecord::createObject().get());
  KaDbObjectPtr p = id.openObject(KaDb::kForWrite);
  KaResBufPtr pUnknown = KaResBuf::newRb(1001, KaString(L"NOPE"));
  pUnknown->setNext(KaResBuf::newRb(1000, KaString(L"text")).get());
  EXPECT_EQ(codeOf([&] { p->setXData(pUnknown.get()); }), eInvalidRegApp);
  KaResBufPtr pAcad = KaResBuf::newRb(1001, KaString(L"acad"));
  pAcad->setNext(KaResBuf::newRb(1000, KaString(L"text")).get());
  // The application name is matched regardless of case: data given under "acad" is found again
  // under "ACAD".
  EXPECT_EQ(codeOf([&] { p->setXData(pAcad.get()); }), eOk);
  EXPECT_FALSE(p->xData(L"ACAD").isNull());
}
