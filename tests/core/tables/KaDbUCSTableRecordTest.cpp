/*
 * Exercises UCS records and the tables that hold them: axes and per-view origins in memory, then
 * their DXF and DWG forms. Records are written to in-memory filers and read into new ones, and in
 * two DWG tests a count inside the written bytes is overwritten first to see how the reader meets
 * a number that does not fit the data. The offsets used there depend on the order in which the
 * writer files its fields, so a change to that order has to be followed here.
 */
#include "KaDbSymbolTableImpl.h"
#include "KaDbUCSTable.h"
#include "KaDbUCSTableRecord.h"
#include "KaDbUCSTableRecordImpl.h"
#include "KaDbViewTableRecord.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaTablesFixture.h"

#include <cstring>
#include <set>

namespace
{
class UcsRecord : public KaTablesTest
{
protected:
  // A set loses order and repeats, so it can only tell whether a code occurs at all, which is all
  // the version test asks.
  static std::set<int> codesOf(const KaMemoryDxfFiler& filer)
  {
    std::set<int> codes;
    for (const auto& g : filer.groups)
      codes.insert(g.code);
    return codes;
  }
};
} // namespace

TEST_F(UcsRecord, AxesAreStoredAsUnitVectorsAndViewOriginsOnePerView)
{
  KaDbUCSTableRecordPtr p = KaDbUCSTableRecord::createObject();
  // Lengths 2 and 5 are scaled to 1, and the direction stays.
  p->setXAxis(KaGeVector3d(2, 0, 0));
  p->setYAxis(KaGeVector3d(0, 0, 5));
  EXPECT_TRUE(p->xAxis().isEqualTo(KaGeVector3d::kXAxis));
  EXPECT_TRUE(p->yAxis().isEqualTo(KaGeVector3d::kZAxis));
  p->setOrigin(KaGePoint3d(1, 2, 3));
  // (0,0,0) for a view without an entry changes nothing; an entry set and then cleared is gone.
  p->setUcsBaseOrigin(KaGePoint3d(), KaDb::kFrontView);
  EXPECT_TRUE(KaDbUCSTableRecordImpl::getImpl(p.get())->m_baseOrigins.isEmpty());
  p->setUcsBaseOrigin(KaGePoint3d(5, 5, 0), KaDb::kFrontView);
  EXPECT_EQ(p->ucsBaseOrigin(KaDb::kFrontView), KaGePoint3d(5, 5, 0));
  // The top view has no entry of its own and answers with the origin of the UCS. After the front
  // view's entry is cleared it does the same, so (0,0,0) cannot be stored as a view's own origin.
  EXPECT_EQ(p->ucsBaseOrigin(KaDb::kTopView), KaGePoint3d(1, 2, 3));
  p->setUcsBaseOrigin(KaGePoint3d(), KaDb::kFrontView);
  EXPECT_EQ(p->ucsBaseOrigin(KaDb::kFrontView), KaGePoint3d(1, 2, 3));
}

TEST_F(UcsRecord, DxfGroupsFollowTheVersionAndTheOrthographicType)
{
  struct Case
  {
    KaDb::DwgVersion version;
    int orthoView;
    std::set<int> present, absent;
  };
  // R14 gets the origin and axes only. 2007 adds 79 and 146 in both cases, while 346 depends on
  // the orthographic type: left out for 0, written for 3.
  const Case cases[] = {
      {KaDb::kDHL_R14, 0, {10, 11, 12}, {79, 146, 346, 71, 13}},
      {KaDb::kDHL_2007, 0, {79, 146}, {346}},
      {KaDb::kDHL_2007, 3, {79, 146, 346}, {}}, // 346 even for the null base UCS
  };
  for (const Case& c : cases)
  {
    KaDbUCSTableRecordPtr p = KaDbUCSTableRecord::createObject();
    p->setName(L"Tilted");
    // The type is put straight into the field, which leaves the base UCS null for the case that
    // expects 346 all the same.
    KaDbUCSTableRecordImpl::getImpl(p.get())->m_orthoView = static_cast<KaDb::OrthographicView>(c.orthoView);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    p->dxfOutFields(&dxf);
    const std::set<int> codes = codesOf(dxf);
    for (int code : c.present)
      EXPECT_TRUE(codes.count(code)) << c.version << " " << code;
    for (int code : c.absent)
      EXPECT_FALSE(codes.count(code)) << c.version << " " << code;
  }
}

// A 13 names the point of the view a 71 began: before any 71 there is none, and the array says so.
TEST_F(UcsRecord, A13BeforeAny71IsTheArraysIndexError)
{
  KaMemoryDxfFiler dxf;
  dxf.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
  dxf.wrSubclassMarker(KaString(L"AcDbUCSTableRecord"));
  dxf.wrString(2, KaString(L"U"));
  dxf.wrPoint3d(13, KaGePoint3d(1, 2, 3), -1);
  KaDbUCSTableRecordPtr p = KaDbUCSTableRecord::createObject();
  EXPECT_EQ(codeOf([&] { p->dxfInFields(&dxf); }), eInvalidIndex);

  KaMemoryDxfFiler good;
  good.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
  good.wrSubclassMarker(KaString(L"AcDbUCSTableRecord"));
  // 71 with the value 3 opens an entry for the front view, and the point that follows fills it.
  // The record above lacked this group, so its point had no entry to go to.
  good.wrInt16(71, 3);
  good.wrPoint3d(13, KaGePoint3d(1, 2, 3), -1);
  KaDbUCSTableRecordPtr q = KaDbUCSTableRecord::createObject();
  EXPECT_EQ(q->dxfInFields(&good), eOk);
  EXPECT_EQ(q->ucsBaseOrigin(KaDb::kFrontView), KaGePoint3d(1, 2, 3));
}

TEST_F(UcsRecord, AResultBufferFilerRepairsTheAxesAndAnswersInvalidInput)
{
  KaMemoryDxfFiler dxf;
  // With this filer type an axis that is not of unit length is answered with eInvalidInput, but
  // (3,0,0) is still stored as (1,0,0). The caller gets a usable record along with the error.
  dxf.setFilerType(KaDb::kBagFiler);
  dxf.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
  dxf.wrSubclassMarker(KaString(L"AcDbUCSTableRecord"));
  dxf.wrVector3d(11, KaGeVector3d(3, 0, 0), -1);
  KaDbUCSTableRecordPtr p = KaDbUCSTableRecord::createObject();
  EXPECT_EQ(p->dxfInFields(&dxf), eInvalidInput);
  EXPECT_TRUE(p->xAxis().isEqualTo(KaGeVector3d::kXAxis));
}

// Counts of the file are read entry by entry: a negative one holds none, one past the data ends there.
TEST_F(UcsRecord, DwgCountOfViewOriginsIsCheckedAgainstTheData)
{
  KaDbUCSTableRecordPtr p = KaDbUCSTableRecord::createObject();
  p->setName(L"U");
  p->setUcsBaseOrigin(KaGePoint3d(1, 1, 1), KaDb::kLeftView);
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  p->dwgOutFields(&dwg);
  // The count is the last Int16 before the entry (an Int16 and three doubles).
  auto& bytes = const_cast<std::vector<KaUInt8>&>(dwg.bytes());
  // The single entry takes 2 + 24 bytes at the end of the data and the count 2 more before it, so
  // the count starts 28 bytes from the end. A field written after the entries would shift this.
  const std::size_t countAt = bytes.size() - 2 - 24 - 2;
  for (KaInt16 count : {KaInt16(-5), KaInt16(1000)})
  {
    std::memcpy(&bytes[countAt], &count, sizeof count);
    dwg.rewind();
    KaDbUCSTableRecordPtr q = KaDbUCSTableRecord::createObject();
    // -5 makes the loop read nothing and the call succeeds. 1000 reads the one real entry and then
    // meets the end of the data, so at most one entry is ever stored.
    EXPECT_EQ(codeOf([&] { q->dwgInFields(&dwg); }), count < 0 ? eOk : eEndOfFile) << count;
    EXPECT_TRUE(KaDbUCSTableRecordImpl::getImpl(q.get())->m_baseOrigins.length() <= 1u) << count;
  }
  // R14 holds no view origins: reading one leaves none.
  KaMemoryDwgFiler r14;
  r14.setVersion(KaDb::kDHL_R14);
  p->dwgOutFields(&r14);
  r14.rewind();
  KaDbUCSTableRecordPtr q = KaDbUCSTableRecord::createObject();
  // An entry is set before reading so that the empty array afterwards proves that the read clears
  // what was there.
  q->setUcsBaseOrigin(KaGePoint3d(2, 2, 2), KaDb::kTopView);
  EXPECT_EQ(q->dwgInFields(&r14), eOk);
  EXPECT_TRUE(KaDbUCSTableRecordImpl::getImpl(q.get())->m_baseOrigins.isEmpty());
}

TEST_F(UcsRecord, TablesTakeTheirOwnRecordsOnly)
{
  KaDbUCSTablePtr pUcs = KaDbUCSTable::createObject();
  m_pDb->addKaDbObject(pUcs.get());
  KaDbViewTableRecordPtr pView = KaDbViewTableRecord::createObject();
  pView->setName(L"V");
  // The name is valid, so the refusal comes from the class of the record alone.
  EXPECT_EQ(codeOf([&] { pUcs->add(pView.get()); }), eNotThatKindOfClass);
  KaDbUCSTableRecordPtr pRecord = KaDbUCSTableRecord::createObject();
  pRecord->setName(L"U");
  EXPECT_FALSE(pUcs->add(pRecord.get()).isNull());
  EXPECT_TRUE(KaDbSymbolTableImpl::getImpl(pUcs.get())->getEntryDxfName() == L"UCS");
}

// The record count of a table's DWG form is the file's word: a count past the data ends at its end.
TEST_F(UcsRecord, ATableCountPastTheDataEndsAtTheData)
{
  KaDbUCSTablePtr pTable = KaDbUCSTable::createObject();
  m_pDb->addKaDbObject(pTable.get());
  KaDbUCSTableRecordPtr pRecord = KaDbUCSTableRecord::createObject();
  pRecord->setName(L"U");
  pTable->add(pRecord.get());
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  pTable->dwgOutFields(&dwg);
  // The count is the Int32 before the one id.
  auto& bytes = const_cast<std::vector<KaUInt8>&>(dwg.bytes());
  const KaInt32 count = 0x7FFFFFFF;
  // The one id at the end takes the size of a pointer, and the Int32 count stands right before it:
  // with 8-byte pointers, 12 bytes from the end. The highest Int32 would be ruinous if the reader
  // reserved room for it up front; reading id by id simply reaches the end of the data.
  std::memcpy(&bytes[bytes.size() - sizeof(void*) - sizeof count], &count, sizeof count);
  dwg.rewind();
  KaDbUCSTablePtr pBack = KaDbUCSTable::createObject();
  EXPECT_EQ(codeOf([&] { pBack->dwgInFields(&dwg); }), eEndOfFile);
}
