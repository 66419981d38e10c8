// A dimension style through the DXF form of every version and the DWG form of R13 to 2018: what a
// version holds comes back, the legacy forms (arrow names, DIMFIT, DIMUNIT) stand in for R12 to R14.
#include "KaDbDimStyleTable.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbDimStyleTableRecordImpl.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaTablesFixture.h"

#include <numbers>
#include <set>
#include <vector>

namespace
{
// The fixture supplies one sample style and a helper that lists the group codes written. The tests
// write the sample in each version, read it into a new record and compare the two.
class DimStyleRecord : public KaTablesTest
{
protected:
  // A style with a value off the defaults in variables of every age.
  static KaDbDimStyleTableRecordPtr sample()
  {
    // The values differ from those of a new record, so a variable that is lost on the way shows up
    // as its default. For example, DIMJOGANG is pi/3 here and falls back to pi/4.
    KaDbDimStyleTableRecordPtr p = KaDbDimStyleTableRecord::createObject();
    p->setName(L"Sample");
    p->setDimpost(L"<> mm");
    p->setDimasz(0.25);          // R12
    p->setDimtad(1);             // R12
    KaCmColor red;
    red.setColorIndex(1);
    p->setDimclrd(red);          // R12
    p->setDimdec(3);             // R13
    p->setDimtmove(2);           // 2000 (DIMFIT before)
    p->setDimatfit(3);
    p->setDimlunit(4);           // 2000 (DIMUNIT before)
    p->setDimfrac(2);
    p->setDimlwd(static_cast<KaDb::LineWeight>(50)); // 2000
    p->setDimjogang(std::numbers::pi / 3); // 2007
    p->setDimtfillclr(red);      // 2007, group 70 after the flags
    p->setDimtxtdirection(true); // 2010
    p->setDimmzf(50.0);          // 2018
    return p;
  }
  // A set is enough because the callers ask only whether a code was written. Code 70, which can
  // come twice in one record, counts once here.
  static std::set<int> codesOf(const KaMemoryDxfFiler& filer)
  {
    std::set<int> codes;
    for (const auto& g : filer.groups)
      codes.insert(g.code);
    return codes;
  }
};

// What one version is expected to hold. The has flags add up from version to version, while legacy
// marks the forms that 2000 replaced, so a row has either legacy or has2000. The tests copy a row
// and change has2018 where DXF and DWG differ.
struct Held
{
  KaDb::DwgVersion version;
  bool legacy, has2000, has2007, has2010, has2018;
};

const Held kVersions[] = {
    {KaDb::kDHL_R12, true, false, false, false, false},   {KaDb::kDHL_R13, true, false, false, false, false},
    {KaDb::kDHL_R14, true, false, false, false, false},   {KaDb::kDHL_2000, false, true, false, false, false},
    {KaDb::kDHL_2004, false, true, false, false, false},  {KaDb::kDHL_2007, false, true, true, false, false},
    {KaDb::kDHL_2010, false, true, true, true, false},    {KaDb::kDHL_2013, false, true, true, true, false},
    {KaDb::kDHL_2018, false, true, true, true, true},
};

// A variable the version holds must equal the sample's value and one it lacks must equal the
// default, so q has to be a newly created record before it is read. The trace adds the form and
// version to a failure, since the same checks run for every row.
void expectHeld(const KaDbDimStyleTableRecord* q, const Held& h, const char* form)
{
  SCOPED_TRACE(testing::Message() << form << " version " << h.version);
  EXPECT_EQ(q->dimpost(), KaString(L"<> mm"));
  EXPECT_EQ(q->dimasz(), 0.25);
  EXPECT_EQ(q->dimtad(), 1);
  EXPECT_EQ(q->dimclrd().colorIndex(), 1);
  // R12 holds neither DIMDEC nor the two legacy integers checked below, so nothing is asked of
  // these variables for that row.
  if (h.version >= KaDb::kDHL_R13)
  {
    EXPECT_EQ(q->dimdec(), 3);
  }
  // DIMFIT 5 and DIMUNIT 6 hold these pairs exactly.
  if (h.version >= KaDb::kDHL_R13)
  {
    EXPECT_EQ(q->dimtmove(), 2);
    EXPECT_EQ(q->dimatfit(), 3);
    EXPECT_EQ(q->dimlunit(), 4);
    EXPECT_EQ(q->dimfrac(), 2);
  }
  EXPECT_EQ(q->dimlwd(), h.has2000 ? static_cast<KaDb::LineWeight>(50) : KaDb::kLnWtByBlock);
  // The tolerance is needed because DXF stores this angle in degrees: pi/3 goes out as 60 and is
  // converted back.
  EXPECT_NEAR(q->dimjogang(), h.has2007 ? std::numbers::pi / 3 : kDimPiOver4, 1e-12);
  EXPECT_EQ(q->dimtfillclr().colorIndex(), h.has2007 ? 1 : KaCmColor(KaCmEntityColor::kByBlock).colorIndex());
  EXPECT_EQ(q->dimtxtdirection(), h.has2010);
  EXPECT_EQ(q->dimmzf(), h.has2018 ? 50.0 : 100.0);
}
} // namespace

TEST_F(DimStyleRecord, DxfOfEveryVersionKeepsWhatItHolds)
{
  const KaDbDimStyleTableRecordPtr p = sample();
  for (const Held& h : kVersions)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(h.version);
    // R12 has its own pair of functions, and the same choice must be made for writing here and for
    // reading below.
    if (h.version <= KaDb::kDHL_R12)
      p->dxfOutFields_R12(&dxf);
    else
      p->dxfOutFields(&dxf);
    const std::set<int> codes = codesOf(dxf);
    // The sample names no arrow, yet group 5 is expected in the legacy versions: an empty name is
    // still written, unlike the null reference of group 342.
    EXPECT_EQ(codes.count(5) != 0, h.legacy) << h.version;
    // DIMFIT starts with R13, so the R12 row is legacy and still has no group 287. For R14 this
    // gives 287 without 289, and for 2000 the reverse.
    EXPECT_EQ(codes.count(287) != 0, h.legacy && h.version >= KaDb::kDHL_R13) << h.version;
    EXPECT_EQ(codes.count(289) != 0, h.has2000) << h.version;
    EXPECT_EQ(codes.count(371) != 0, h.has2000) << h.version;
    EXPECT_EQ(codes.count(342), 0u) << h.version; // null references are left out
    EXPECT_EQ(codes.count(298), 0u) << h.version; // a boolean code in files: kept by DWG only
    KaDbDimStyleTableRecordPtr q = KaDbDimStyleTableRecord::createObject();
    EXPECT_EQ(h.version <= KaDb::kDHL_R12 ? q->dxfInFields_R12(&dxf) : q->dxfInFields(&dxf), eOk);
    EXPECT_EQ(q->getName(), KaString(L"Sample"));
    Held dxfHeld = h;
    // DXF does not carry DIMMZF in any version tested, so even the 2018 row expects the default
    // 100 and not the sample's 50.
    dxfHeld.has2018 = false;
    expectHeld(q.get(), dxfHeld, "DXF");
  }
}

TEST_F(DimStyleRecord, DwgOfEveryVersionKeepsWhatItHolds)
{
  const KaDbDimStyleTableRecordPtr p = sample();
  for (const Held& h : kVersions)
  {
    if (h.version < KaDb::kDHL_R13)
      continue;
    KaMemoryDwgFiler dwg;
    dwg.setVersion(h.version);
    p->dwgOutFields(&dwg);
    // Reading has to start at the first value written, so the filer goes back to its beginning.
    dwg.rewind();
    KaDbDimStyleTableRecordPtr q = KaDbDimStyleTableRecord::createObject();
    EXPECT_EQ(q->dwgInFields(&dwg), eOk) << h.version;
    EXPECT_EQ(q->getName(), KaString(L"Sample"));
    // DWG of 2010 already holds the text direction and the sub-unit factors.
    Held dwgHeld = h;
    // The 2010 and 2013 rows therefore expect DIMMZF 50 here, where their DXF form expects 100.
    dwgHeld.has2018 = h.has2010;
    expectHeld(q.get(), dwgHeld, "DWG");
  }
}

TEST_F(DimStyleRecord, ArrowNamesOfOlderFilesAndTheSecondGroup70)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R14);
  dxf.wrSubclassMarker(KaString(L"AcDbDimStyleTableRecord"));
  dxf.wrString(2, L"Old");
  // The first group 70 holds the flags. The one further down has the same code and is told apart
  // only by coming later, so the order of these calls matters.
  dxf.wrInt16(70, 0);
  dxf.wrString(5, L"_ArchTick");
  dxf.wrString(6, L"");
  dxf.wrInt16(270, 6);  // DIMUNIT 6: DIMLUNIT 4, DIMFRAC 2
  dxf.wrInt8(287, 4);   // DIMFIT 4: DIMATFIT 3, DIMTMOVE 1
  dxf.wrInt16(70, 3);   // DIMTFILLCLR
  dxf.wrDouble(50, 30.0, -1); // degrees in files
  KaDbDimStyleTableRecordPtr q = KaDbDimStyleTableRecord::createObject();
  ASSERT_EQ(q->dxfInFields(&dxf), eOk);
  EXPECT_EQ(q->arrowBlockName(0), KaString(L"_ArchTick"));
  EXPECT_TRUE(q->arrowBlockName(1).isEmpty());
  EXPECT_EQ(q->dimlunit(), 4);
  EXPECT_EQ(q->dimfrac(), 2);
  EXPECT_EQ(q->dimatfit(), 3);
  EXPECT_EQ(q->dimtmove(), 1);
  EXPECT_EQ(q->dimtfillclr().colorIndex(), 3);
  // 30 degrees in the file become pi/6 in the record.
  EXPECT_NEAR(q->dimjogang(), std::numbers::pi / 6, 1e-15);
  // The name goes back to the versions that name arrows.
  KaMemoryDxfFiler back;
  back.setVersion(KaDb::kDHL_R14);
  q->dxfOutFields(&back);
  // The text is compared as well as the code, because group 5 alone would also be there for a
  // style without an arrow.
  bool named = false;
  for (const auto& g : back.groups)
    named = named || (g.code == 5 && g.text == L"_ArchTick");
  EXPECT_TRUE(named);
}

TEST_F(DimStyleRecord, TheTableListsItsRecordsFrom2000On)
{
  KaDbDimStyleTablePtr p = KaDbDimStyleTable::createObject();
  // R14 and 2000 lie on the two sides of the change: only the latter writes group 71. The DWG form
  // must read back without error on both sides, even for an empty table.
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    p->dxfOutFields(&dxf);
    EXPECT_EQ(codesOf(dxf).count(71) != 0, version >= KaDb::kDHL_2000) << version;
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbDimStyleTablePtr q = KaDbDimStyleTable::createObject();
    EXPECT_EQ(q->dwgInFields(&dwg), eOk) << version;
  }
}

TEST_F(DimStyleRecord, TheRecordsVariablesAreResetOrReplacedWhole)
{
  KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::createObject();
  // Metric defaults come first so that the next step has something to replace: DIMASZ goes from
  // 2.5 to the English 0.18, although only DIMPOST was set by hand in the info.
  KaDbDimStyleTableRecordImpl::setDefVar(pStyle.get(), KaDb::kMetric);
  EXPECT_EQ(pStyle->dimasz(), 2.5);
  KaDimensionInfo info;
  info.setDefaultVar(KaDb::kEnglish);
  info.setDimpost(KaString(L"<> in"));
  KaDbDimStyleTableRecordImpl::setDimensionInfo(pStyle.get(), &info);
  EXPECT_EQ(pStyle->dimasz(), 0.18);
  EXPECT_EQ(pStyle->dimpost(), KaString(L"<> in"));
  // A null record and a null info are both reported as eNullObjectPointer.
  EXPECT_EQ(kaResultOf([] { KaDbDimStyleTableRecordImpl::setDefVar(nullptr, KaDb::kMetric); }), eNullObjectPointer);
  EXPECT_EQ(kaResultOf([&] { KaDbDimStyleTableRecordImpl::setDimensionInfo(pStyle.get(), nullptr); }), eNullObjectPointer);
}
