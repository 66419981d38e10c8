/*
 * Tests viewport records and the table that holds them: defaults, setter checks, choice of the
 * active viewport, audit repairs and what survives each drawing version. DXF and DWG cases write a
 * record to a memory filer, then check the groups or read the bytes into a fresh record.
 * Round-trip cases instead run the save and load hooks straight on open objects, resetting the
 * fields in between so that a restored value can have come from the xrecord alone. The fixture
 * keeps the drawing's viewport table open for write throughout a test, and the table-driven tests
 * add to or alter that one drawing from case to case.
 */
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHeaderVariables.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbViewTableRecord.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableImpl.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaDbXrecord.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResBuf.h"
#include "KaTablesFixture.h"

#include <set>

namespace
{
using RecordImpl = KaDbViewportTableRecordImpl;

class Viewports : public KaTablesTest
{
protected:
  void SetUp() override
  {
    // The base fixture goes first because the lines below use its database. The standard tables
    // bring a viewport table with one active viewport already in it, which several tests rely on
    // or erase.
    KaTablesTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    m_pTable = KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
  }
  void TearDown() override
  {
    // The open table is let go before the base class tears down, so that no pointer to it outlives
    // that cleanup.
    m_pTable.release();
    KaTablesTest::TearDown();
  }
  // Returns the record still open, so a test can go on changing it after it has joined the table.
  // A refused name or a refused record surfaces to the caller, which is how codeOf catches the
  // result for an empty name.
  KaDbViewportTableRecordPtr add(const wchar_t* name)
  {
    KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
    p->setName(KaString(name));
    m_pTable->add(p.get());
    return p;
  }
  // Runs the preparation for a save without writing a file, leaving any round-trip xrecord on the
  // object for the test to look at. The stub flag is cleared afterwards, so a second save of the
  // same object in one test does not start with it set.
  static void save(KaDbObject* p, KaDb::SaveType type, KaDb::DwgVersion version)
  {
    KaDbObjectImpl::getImpl(p)->decomposeForSave(p, type, version);
    static_cast<KaDbStub*>(p->objectId())->setFlags(kStubOwnershipChecked, false);
  }
  // The counterpart of save: picks up what the xrecord holds and puts it into the object. The flag
  // is cleared before composing because one object may be loaded again for the next version in a
  // loop.
  static void load(KaDbObject* p, KaDb::SaveType type, KaDb::DwgVersion version)
  {
    static_cast<KaDbStub*>(p->objectId())->setFlags(kStubComposedForLoad, false);
    p->composeForLoad(type, version, nullptr);
  }
  // A null result means that no round-trip xrecord exists, which the tests read as nothing having
  // been saved or nothing being left.
  static KaResBufPtr roundTrip(KaDbObject* p)
  {
    KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::open(p, KaString(L"ACAD_XREC_ROUNDTRIP"));
    return pRec.isNull() ? KaResBufPtr() : pRec->rbChain();
  }
  // Order and repeats are lost in the set, so it answers just whether a group code was written at
  // all.
  static std::set<int> codesOf(const KaMemoryDxfFiler& filer)
  {
    std::set<int> codes;
    for (const auto& g : filer.groups)
      codes.insert(g.code);
    return codes;
  }

  KaDbViewportTablePtr m_pTable;
};
} // namespace

TEST_F(Viewports, NewRecordsAndTheDefaultsOfEachMeasurement)
{
  KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
  EXPECT_EQ(p->lowerLeftCorner(), KaGePoint2d(0, 0));
  EXPECT_EQ(p->upperRightCorner(), KaGePoint2d(1, 1));
  EXPECT_FALSE(p->isGridBoundToLimits());
  EXPECT_TRUE(p->isGridAdaptive());
  EXPECT_TRUE(p->isGridSubdivisionRestricted());
  EXPECT_FALSE(p->isGridFollow());
  EXPECT_EQ(p->circleSides(), 100);
  EXPECT_TRUE(p->fastZoomsEnabled() && p->iconEnabled() && p->iconAtOrigin() && p->isUcsSavedWithViewport());
  EXPECT_EQ(p->height(), 9.0);
  // Written as a quotient because EXPECT_EQ compares doubles exactly: a rounded 17.757 would fail.
  EXPECT_EQ(p->width(), 9.0 / 0.5068493151);
  EXPECT_EQ(p->gridMajor(), 5);
  KaGePoint3d origin;
  KaGeVector3d x, y;
  p->getUcs(origin, x, y); // a viewport always has one
  EXPECT_TRUE(x.isEqualTo(KaGeVector3d::kXAxis));

  struct Case
  {
    int measurement;
    KaGePoint2d center, spacing;
    double height;
  };
  // One spacing serves both snap and grid: 0.5 for measurement 0, 10 for measurement 1. The
  // center's y is half the height, 9 / 2 = 4.5 and 297 / 2 = 148.5.
  const Case cases[] = {{0, {10.42990654205607, 4.5}, {0.5, 0.5}, 9.0},
                        {1, {344.1869158878504, 148.5}, {10.0, 10.0}, 297.0}};
  for (const Case& c : cases)
  {
    KaDbViewportTableRecordPtr q = KaDbViewportTableRecord::createObject();
    // Two values that differ from a new record's corner and from the expected snap state, to show
    // which of them setDefaultVar overwrites: the corner stays, the snap is switched off.
    q->setLowerLeftCorner(KaGePoint2d(0.5, 0));
    q->setSnapEnabled(true);
    RecordImpl::setDefaultVar(q.get(), c.measurement);
    EXPECT_EQ(q->centerPoint(), c.center);
    EXPECT_EQ(q->snapIncrements(), c.spacing);
    EXPECT_EQ(q->gridIncrements(), c.spacing);
    EXPECT_EQ(q->height(), c.height);
    EXPECT_EQ(q->width(), c.height / 0.5068493151);
    EXPECT_EQ(q->lowerLeftCorner(), KaGePoint2d(0.5, 0)); // left as it was
    EXPECT_FALSE(q->snapEnabled());
    EXPECT_EQ(q->ambientLightColor().colorIndex(), 250);
  }
  // A new drawing's configuration.
  const KaDbObjectId active = m_pTable->getActiveViewportId();
  // Stops the test here, since the next line opens the object behind this id.
  ASSERT_FALSE(active.isNull());
  EXPECT_EQ(KaDbViewportTableRecord::cast(active.safeOpenObject().get())->height(), 9.0);
}

TEST_F(Viewports, CornersAndNames)
{
  KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
  p->setUpperRightCorner(KaGePoint2d(0.5, 0.5));
  p->setLowerLeftCorner(KaGePoint2d(0.6, 0.6)); // order is checked when read, not here
  // Just past 1, the coordinate is refused, and the corner set before must remain untouched.
  EXPECT_EQ(codeOf([&] { p->setUpperRightCorner(KaGePoint2d(1.0001, 1)); }), eInvalidInput);
  EXPECT_EQ(p->upperRightCorner(), KaGePoint2d(0.5, 0.5));
  // A leading asterisk is accepted for the active configuration's name in any case, and the
  // spelling given is kept. Other names that begin with one are refused.
  p->setName(L"*ACTIVE");
  EXPECT_EQ(p->getName(), KaString(L"*ACTIVE"));
  EXPECT_EQ(codeOf([&] { p->setName(L"*Other"); }), static_cast<KaResult>(37));
  add(L"*Active");
  add(L"*Active"); // configurations share names
  EXPECT_EQ(codeOf([&] { add(L""); }), static_cast<KaResult>(106));
  // A record of a related class gets a valid name first, so that its class is what the viewport
  // table turns down.
  KaDbViewTableRecordPtr pView = KaDbViewTableRecord::createObject();
  pView->setName(L"V");
  EXPECT_EQ(codeOf([&] { m_pTable->add(pView.get()); }), eNotThatKindOfClass);
}

TEST_F(Viewports, TheActiveViewportIsTheFirstActiveOneInTableOrder)
{
  // The new drawing's "*Active" comes first; erase it to start from a table without one.
  m_pTable->DeleteConfiguration(KaString(L"*active"));
  // The name was given in lower case, so this also shows that configurations are matched without
  // regard to case.
  EXPECT_TRUE(m_pTable->getActiveViewportId().isNull());
  // Saved stands ahead of both active records, which shows that being first in the table is not
  // enough without the name.
  KaDbViewportTableRecordPtr pSaved = add(L"Saved");
  KaDbViewportTableRecordPtr pFirst = add(L"*ACTIVE");
  KaDbViewportTableRecordPtr pSecond = add(L"*Active");
  EXPECT_EQ(m_pTable->getActiveViewportId(), pFirst->objectId());
  m_pTable->SetActiveViewport(pSecond->objectId());
  // Moving pSecond to the front puts it ahead of pFirst, and that order alone makes it the active
  // one; neither record is renamed.
  EXPECT_EQ(m_pTable->getActiveViewportId(), pSecond->objectId());
  // Another name moves to the front but does not become active.
  m_pTable->SetActiveViewport(pSaved->objectId());
  EXPECT_EQ(m_pTable->getActiveViewportId(), pSecond->objectId());
  // This object belongs to the database but not to the viewport table, so a valid id is not enough
  // to be made active.
  KaDbViewTableRecordPtr pStranger = KaDbViewTableRecord::createObject();
  const KaDbObjectId strangerId = m_pDb->addKaDbObject(pStranger.get());
  EXPECT_EQ(codeOf([&] { m_pTable->SetActiveViewport(strangerId); }), eKeyNotFound);
  m_pTable->DeleteConfiguration(KaString(L"*Active"));
  // Deleting a configuration erases the records that share its name, whatever their case. A second
  // deletion then finds none, as erased records no longer count.
  EXPECT_TRUE(pFirst->isErased() && pSecond->isErased());
  EXPECT_TRUE(m_pTable->getActiveViewportId().isNull());
  EXPECT_EQ(codeOf([&] { m_pTable->DeleteConfiguration(KaString(L"*Active")); }), eKeyNotFound);
}

TEST_F(Viewports, DxfFormsAndTheirVersionGates)
{
  KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
  p->setName(L"*Active");
  // A zero height makes the aspect ratio, width over height, impossible to divide out; the writers
  // must give 0 for group 41 instead.
  p->setHeight(0.0);
  RecordImpl::getImpl(p.get())->m_extraIconFlag = true;
  struct Case
  {
    KaDb::DwgVersion version;
    bool r12;
    // Codes in neither set are not checked, so a row lists just what tells its version from the
    // others.
    std::set<int> present, absent;
    // With the three icon flags on, the sum is 7. The R12 form has no place for m_extraIconFlag,
    // worth 4, and writes 3.
    int icons; // group 74
  };
  const Case cases[] = {
      {KaDb::kDHL_R12, true, {10, 11, 12, 13, 14, 15, 16, 17, 40, 41, 51, 71, 78}, {65, 110, 281}, 3},
      {KaDb::kDHL_R14, false, {10, 78}, {65, 110, 281}, 7},
      {KaDb::kDHL_2000, false, {65, 110, 111, 112, 79, 146, 281}, {345, 346, 60, 332}, 7},
      {KaDb::kDHL_2007, false, {60, 61, 292, 282, 141, 142, 63}, {332, 348, 361}, 7},
  };
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    if (c.r12)
      p->dxfOutFields_R12(&dxf);
    else
      p->dxfOutFields(&dxf);
    const std::set<int> codes = codesOf(dxf);
    for (int code : c.present)
      EXPECT_TRUE(codes.count(code)) << c.version << " " << code;
    for (int code : c.absent)
      EXPECT_FALSE(codes.count(code)) << c.version << " " << code;
    for (const auto& g : dxf.groups)
    {
      if (g.code == 41)
        EXPECT_EQ(g.real, 0.0) << c.version; // no height: no aspect ratio
      if (g.code == 74)
        EXPECT_EQ(g.integer, c.icons) << c.version;
    }
  }

  // 41 is an aspect ratio of the height the record holds when it comes; 74 of 7 sets all three icon
  // flags, but two in the R12 form.
  for (bool r12 : {false, true})
  {
    KaMemoryDxfFiler in;
    // Subclass markers belong to the newer form; the R12 reader gets the bare groups.
    if (!r12)
    {
      in.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
      in.wrSubclassMarker(KaString(L"AcDbViewportTableRecord"));
    }
    in.wrString(2, KaString(L"*Active"));
    in.wrDouble(41, 2.0, -1);
    in.wrDouble(40, 5.0, -1);
    in.wrInt16(74, 7);
    in.wrPoint2d(10, KaGePoint2d(0.5, 0.0), -1);
    in.wrPoint2d(11, KaGePoint2d(0.5, 1.0), -1); // equal x: not a rectangle
    KaDbViewportTableRecordPtr q = KaDbViewportTableRecord::createObject();
    EXPECT_EQ(r12 ? q->dxfInFields_R12(&in) : q->dxfInFields(&in), eOk);
    // 18, not 2 * 5 = 10: group 41 arrived while the new record still had its height of 9, and the
    // later group 40 changed the height without touching the width.
    EXPECT_EQ(q->width(), 2.0 * 9.0) << r12;
    EXPECT_EQ(q->height(), 5.0);
    EXPECT_EQ(RecordImpl::getImpl(q.get())->m_extraIconFlag, !r12);
    // The pair is judged as a whole after reading. With both x at 0.5 there is no width, so
    // neither corner is taken and the full 0 to 1 square remains.
    EXPECT_EQ(q->lowerLeftCorner(), KaGePoint2d(0, 0));
    EXPECT_EQ(q->upperRightCorner(), KaGePoint2d(1, 1));
    // The flag starts true in a new record; reading the R12 form turns it off, the newer form
    // leaves it on.
    EXPECT_EQ(q->isUcsSavedWithViewport(), !r12);
  }
}

TEST_F(Viewports, DwgFormsOfTheVersionsAndFilers)
{
  KaDbViewportTableRecordPtr p = KaDbViewportTableRecord::createObject();
  p->setName(L"*Active");
  p->setSnapAngle(0.5);
  p->setSnapBase(KaGePoint2d(2, 3));
  p->setUcs(KaGePoint3d(1, 2, 3), KaGeVector3d::kYAxis, KaGeVector3d::kZAxis);
  // A made-up address that serves as a mark: the test compares it and does not look behind it.
  p->setGsView(reinterpret_cast<KaGsView*>(0x1234));
  struct Case
  {
    KaDb::DwgVersion version;
    KaDb::FilerType type;
    // Whether the snap angle and base, the UCS origin and the graphics view are expected to come
    // through. File filers drop parts by version, a copy filer leaves out just the view, and a
    // page filer keeps all three.
    bool snap, ucs, view;
  };
  const Case cases[] = {
      {KaDb::kDHL_R14, KaDb::kFileFiler, true, false, false},
      {static_cast<KaDb::DwgVersion>(26), KaDb::kFileFiler, false, true, false},
      {KaDb::kDHL_2018, KaDb::kCopyFiler, true, true, false},
      {KaDb::kDHL_2018, KaDb::kPageFiler, true, true, true},
  };
  for (const Case& c : cases)
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(c.version);
    dwg.setFilerType(c.type);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbViewportTableRecordPtr q = KaDbViewportTableRecord::createObject();
    EXPECT_EQ(q->dwgInFields(&dwg), eOk);
    // The reader must end exactly where the writer did. A field written for a version but not read
    // for it, or the reverse, would shift what follows in a real file.
    EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << c.version;
    // Comparing the equality with the flag checks both directions: a value that should be lost
    // must not come through either.
    EXPECT_EQ(q->snapAngle() == 0.5, c.snap) << c.version;
    EXPECT_EQ(q->snapBase() == KaGePoint2d(2, 3), c.snap) << c.version;
    KaGePoint3d origin;
    KaGeVector3d x, y;
    q->getUcs(origin, x, y);
    EXPECT_EQ(origin == KaGePoint3d(1, 2, 3), c.ucs) << c.version;
    EXPECT_EQ(q->gsView() == p->gsView(), c.view) << c.version;
  }
}

TEST_F(Viewports, AuditRepairsWithTheReportTexts)
{
  struct Case
  {
    const char* what;
    int measurement;
    // Plain function pointers, so the lambdas in the table cannot capture anything.
    void (*spoil)(KaDbViewportTableRecord*);
    std::vector<std::wstring> lines; // value / validation / fix
    bool (*repaired)(KaDbViewportTableRecord*);
  };
  // A zero snap increment is an error, while a zero grid increment is allowed: of (0, -3) only the
  // y is reported. When one snap increment is valid the other takes its value, so (-1, 2) becomes
  // (2, 2); with both invalid the drawing's measurement decides between 0.5 and 10.
  const Case cases[] = {
      {"snap, metric", 1, [](KaDbViewportTableRecord* p) { p->setSnapIncrements(KaGePoint2d(0, 0)); },
       {L"Snap X increment 0/Not >0/Set to 10", L"Snap Y increment 0/Not >0/Set to 10"},
       [](KaDbViewportTableRecord* p) { return p->snapIncrements() == KaGePoint2d(10, 10); }},
      {"snap, imperial", 0, [](KaDbViewportTableRecord* p) { p->setSnapIncrements(KaGePoint2d(0, 0)); },
       {L"Snap X increment 0/Not >0/Set to 0.5", L"Snap Y increment 0/Not >0/Set to 0.5"},
       [](KaDbViewportTableRecord* p) { return p->snapIncrements() == KaGePoint2d(0.5, 0.5); }},
      {"snap from y", 0, [](KaDbViewportTableRecord* p) { p->setSnapIncrements(KaGePoint2d(-1, 2)); },
       {L"Snap X increment -1/Not >0/Set to 0.5"},
       [](KaDbViewportTableRecord* p) { return p->snapIncrements() == KaGePoint2d(2, 2); }},
      {"grid", 0, [](KaDbViewportTableRecord* p) { p->setGridIncrements(KaGePoint2d(0, -3)); },
       {L"Grid Y increment -3/Not >=0/Set to 0"},
       [](KaDbViewportTableRecord* p) { return p->gridIncrements() == KaGePoint2d(0, 0); }},
      {"axes", 0,
       [](KaDbViewportTableRecord* p) {
         // The y axis already has unit length, 0.36 + 0.64 = 1, so only x gets a length line. It
         // is not perpendicular to x, though, which gives the second line and turns y into (0, 1,
         // 0).
         RecordImpl::getImpl(p)->m_xAxis = KaGeVector3d(2, 0, 0);
         RecordImpl::getImpl(p)->m_yAxis = KaGeVector3d(0.6, 0.8, 0);
       },
       {L"UCS X-Axis non-unit length//Resized", L"Non-perpendicular UCS X and Y axes//Normalized"},
       [](KaDbViewportTableRecord* p) {
         return RecordImpl::getImpl(p)->m_xAxis.isEqualTo(KaGeVector3d::kXAxis) &&
                RecordImpl::getImpl(p)->m_yAxis.isEqualTo(KaGeVector3d::kYAxis);
       }},
      {"center", 0, [](KaDbViewportTableRecord* p) { p->setCenterPoint(KaGePoint2d(1e101, 0)); },
       {L"Viewport center (1e+101, 0)/Invalid/Set to (0, 0)"},
       [](KaDbViewportTableRecord* p) { return p->centerPoint() == KaGePoint2d(0, 0); }},
      {"width", 0, [](KaDbViewportTableRecord* p) { p->setWidth(0.0); }, {L"View width 0/Not >0/Set to 1"},
       [](KaDbViewportTableRecord* p) { return p->width() == 1.0; }},
  };
  for (const Case& c : cases)
  {
    // Set before the audit, which takes its replacement increments from the drawing's measurement.
    KaDbDatabaseFiling(m_pDb.get()).header().setMEASUREMENT(static_cast<KaDb::MeasurementValue>(c.measurement));
    KaDbViewportTableRecordPtr p = add(L"Cfg");
    c.spoil(p.get());
    // Joins the parts of a report with the same slash that the expected lines use.
    KaJoinedAudit audit(L"/");
    audit.setFixErrors(true);
    KaDbObjectImpl::getImpl(p.get())->audit(&audit);
    std::vector<std::wstring> lines;
    for (const KaString& line : audit.lines)
      lines.push_back(line.c_str());
    EXPECT_EQ(lines, c.lines) << c.what;
    // One line per error, and with fixing on one fix per error, so both counts equal the number of
    // lines.
    EXPECT_EQ(audit.numErrors(), static_cast<int>(c.lines.size())) << c.what;
    EXPECT_EQ(audit.numFixes(), static_cast<int>(c.lines.size())) << c.what;
    EXPECT_TRUE(c.repaired(p.get())) << c.what;
  }
}

// R13 and R14 DWG hold no UCS per viewport: it goes into the record's round-trip xrecord and back.
TEST_F(Viewports, TheUcsOfAViewportSurvivesAnR14DwgSaveAndLoad)
{
  // Both tests that expect a save to leave an xrecord switch this on first; the one that only
  // loads a ready-made chain does without it.
  m_host.roundTrip = true;
  KaDbViewportTableRecordPtr p = add(L"Cfg");
  p->setUcs(KaGePoint3d(1, 2, 3), KaGeVector3d::kYAxis, KaGeVector3d::kZAxis);
  p->setElevation(4.0);
  p->setRenderMode(3);
  RecordImpl::getImpl(p.get())->m_extraIconFlag = true;
  // DXF comes before DWG on purpose: after the DWG save an xrecord would be there and the check
  // for none would mean nothing.
  save(p.get(), KaDb::kDxf, KaDb::kDHL_R14);
  EXPECT_TRUE(roundTrip(p.get()).isNull()); // DXF R14 holds the record's own round trip nowhere
  save(p.get(), KaDb::kDwg, KaDb::kDHL_R14);
  ASSERT_FALSE(roundTrip(p.get()).isNull());
  // As an R14 file would read it back.
  RecordImpl* pImpl = RecordImpl::getImpl(p.get());
  // Back to plain values, which differ from those set above, so the checks after the load cannot
  // pass on what was still in memory.
  pImpl->m_origin = KaGePoint3d();
  pImpl->m_xAxis = KaGeVector3d::kXAxis;
  pImpl->m_yAxis = KaGeVector3d::kYAxis;
  pImpl->m_elevation = 0.0;
  pImpl->m_renderMode = 0;
  pImpl->m_extraIconFlag = false;
  load(p.get(), KaDb::kDwg, KaDb::kDHL_R14);
  EXPECT_EQ(pImpl->m_origin, KaGePoint3d(1, 2, 3));
  EXPECT_TRUE(pImpl->m_xAxis.isEqualTo(KaGeVector3d::kYAxis));
  EXPECT_TRUE(pImpl->m_yAxis.isEqualTo(KaGeVector3d::kZAxis));
  EXPECT_EQ(pImpl->m_elevation, 4.0);
  EXPECT_EQ(pImpl->m_renderMode, 3);
  EXPECT_TRUE(pImpl->m_extraIconFlag);
  EXPECT_TRUE(p->extensionDictionary().isNull()); // nothing left behind
}

// A broken section goes with what follows it; what was read of it stays.
TEST_F(Viewports, ABrokenUcsSectionIsDroppedWithTheRest)
{
  KaDbViewportTableRecordPtr p = add(L"Cfg");
  // Two items that belong to no viewport section, 102 KEEP and 70, come first, then a UCS section
  // complete up to its 79. The break is the 102 NOTVIEW that follows, with a 281 behind it.
  KaResBufPtr pHead = KaResBuf::newRb(102, L"KEEP");
  KaResBufPtr pTail = pHead;
  for (KaResBufPtr pNext : {KaResBuf::newRb(70, KaInt16(1)), KaResBuf::newRb(102, L"UCS"), KaResBuf::newRb(74, KaInt16(1)),
                            KaResBuf::newRb(71, KaInt16(1)), KaResBuf::newRb(10, KaGePoint3d(7, 7, 7)),
                            KaResBuf::newRb(10, KaGePoint3d(1, 0, 0)), KaResBuf::newRb(10, KaGePoint3d(0, 1, 0)),
                            KaResBuf::newRb(146, 0.0), KaResBuf::newRb(79, KaInt16(0)), KaResBuf::newRb(102, L"NOTVIEW"),
                            KaResBuf::newRb(281, KaInt8(1))})
  {
    pTail->setNext(pNext.get());
    pTail = pNext;
  }
  // The chain is planted by hand in place of a save, as a save would not produce a broken one.
  p->createXrecord(KaString(L"ACAD_XREC_ROUNDTRIP"))->setFromRbChain(pHead.get());
  load(p.get(), KaDb::kDwg, KaDb::kDHL_R14);
  EXPECT_EQ(RecordImpl::getImpl(p.get())->m_origin, KaGePoint3d(7, 7, 7));
  KaResBufPtr pLeft = roundTrip(p.get());
  ASSERT_FALSE(pLeft.isNull());
  EXPECT_EQ(pLeft->getString(), KaString(L"KEEP"));
  ASSERT_FALSE(pLeft->next().isNull());
  // Exactly two items remain, KEEP and its 70. The whole section from 102 UCS onward is gone, the
  // trailing 281 included, although the origin (7, 7, 7) had been taken from it.
  EXPECT_TRUE(pLeft->next()->next().isNull());
}

// What 2007 added to viewports travels in the table's xrecord from R14 to 2004, keyed by corners.
TEST_F(Viewports, ConfigurationsSurviveASaveToAnOlderVersionAndALoadBack)
{
  m_host.roundTrip = true;
  KaDbViewportTableRecordPtr pFirst = KaDbViewportTableRecord::cast(m_pTable->getActiveViewportId().safeOpenObject(KaDb::kForWrite).get());
  pFirst->setGridMajor(7);
  pFirst->setBrightness(0.25);
  pFirst->setDefaultLightingOn(false);
  // It shares the first viewport's key, and the first in the table wins.
  KaDbViewportTableRecordPtr pTwin = add(L"*Active"); // the same corners: its values are not saved
  pTwin->setGridMajor(9);
  KaDbViewportTableRecordPtr pLeft = add(L"Split");
  // Half the width gives this viewport a key of its own, VTR_0.000_0.000_0.500_1.000_, so its
  // contrast is stored apart from the first one's values.
  pLeft->setUpperRightCorner(KaGePoint2d(0.5, 1));
  pLeft->setContrast(0.75);
  struct Case
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    bool kept;
  };
  // The versions that keep nothing come first, while no xrecord exists yet. They also skip the
  // reset below, so the values set above are still there for the versions that do keep them.
  const Case cases[] = {{KaDb::kDxf, KaDb::kDHL_R13, false},
                        {KaDb::kDxf, KaDb::kDHL_2007, false},
                        {KaDb::kDxf, KaDb::kDHL_R14, true},
                        {KaDb::kDwg, KaDb::kDHL_2004, true}};
  for (const Case& c : cases)
  {
    save(m_pTable.get(), c.type, c.version);
    KaResBufPtr pChain = roundTrip(m_pTable.get());
    EXPECT_EQ(!pChain.isNull(), c.kept) << c.version;
    if (!c.kept)
      continue;
    EXPECT_EQ(pChain->getString(), KaString(L"VTR_0.000_0.000_1.000_1.000_GRIDDISPLAY"));
    // As the older file reads the viewports back.
    for (KaDbViewportTableRecord* p : {pFirst.get(), pTwin.get(), pLeft.get()})
    {
      RecordImpl* pImpl = RecordImpl::getImpl(p);
      // 5 is the default of a new record and differs from both 7 and 9, so the twin's later 5
      // shows that nothing was restored to it.
      pImpl->m_gridMajor = 5;
      pImpl->m_brightness = pImpl->m_contrast = 0.0;
      pImpl->m_defaultLightingOn = true;
    }
    load(m_pTable.get(), c.type, c.version);
    EXPECT_EQ(pFirst->gridMajor(), 7);
    EXPECT_EQ(pFirst->brightness(), 0.25);
    EXPECT_FALSE(pFirst->isDefaultLightingOn());
    EXPECT_EQ(pTwin->gridMajor(), 5); // only the first of the corners gets them back
    EXPECT_EQ(pLeft->contrast(), 0.75);
    // Loading uses up the xrecord and the dictionary that held it, so the next case starts without
    // leftovers.
    EXPECT_TRUE(m_pTable->extensionDictionary().isNull());
  }
}

TEST_F(Viewports, KeyOfTheCorners)
{
  // Lower left x and y, then upper right x and y, with three decimals each; corners that agree to
  // that precision share a key. The closing underscore lets the name of a value, such as
  // GRIDDISPLAY, be appended directly.
  EXPECT_EQ(KaDbViewportTableImpl::cornerKey(KaGePoint2d(0, 0), KaGePoint2d(1, 1)),
            KaString(L"VTR_0.000_0.000_1.000_1.000_"));
  EXPECT_EQ(KaDbViewportTableImpl::cornerKey(KaGePoint2d(0.25, 0.5), KaGePoint2d(0.75, 1)),
            KaString(L"VTR_0.250_0.500_0.750_1.000_"));
}
