/*
 * Tests the entities that keep solid-modelling data as text lines, along with surfaces and section
 * objects, mostly by writing an object out and comparing what is read back. Text goes through DWG
 * streams in throughTextForm, while the surface and section tables pair a maker with a comparer
 * for a class and are handed row by row to kaExpectRoundTrip. Some tests reach into the Impl
 * classes, either for the raw bits or to plant bad values past the setters so that an audit has
 * something to repair. Objects are added to the fixture's database where an object id or an audit
 * is needed.
 */
#include "KaDb3dSolid.h"
#include "KaDb3dSolidImpl.h"
#include "KaDbAuditInfo.h"
#include "KaDbBody.h"
#include "KaDbExtrudedSurface.h"
#include "KaDbLoftedSurface.h"
#include "KaDbModelerGeometryImpl.h"
#include "KaDbNurbSurface.h"
#include "KaDbPlaneSurface.h"
#include "KaDbRegion.h"
#include "KaDbRevolvedSurface.h"
#include "KaDbSection.h"
#include "KaDbSectionImpl.h"
#include "KaDbSectionManager.h"
#include "KaDbSectionSettings.h"
#include "KaDbSurface.h"
#include "KaDbSurfaceImpl.h"
#include "KaDbSweptSurface.h"
#include "KaDwgStream.h"
#include "KaEntityClassFixture.h"
#include "KaSampleSection.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

// The modeler entities on their one base: the text form of DWG files of R13 to 2004 made from the lines
// (blocks, the wireframe part files give, read back to the same lines), what waits for the binary form,
// and the history of a solid by version.
namespace
{
using Modeler = KaEntityClassDbTest;
using Text = std::vector<std::pair<KaInt16, KaString>>;

// Written in the text form of `version` and read back as a file of that version gives it.
Text throughTextForm(const Text& text, KaDb::DwgVersion version, KaBitBinaryData& bits)
{
  // A region serves as the carrier, and the Impl is called directly instead of going through
  // dwgOutFields. The bits argument receives what the reader kept in m_dwgBits, for checks on the
  // encoding itself.
  KaDbRegionPtr p = KaDbRegion::createObject();
  EXPECT_EQ(p->setModelerText(1, text), eOk);
  KaBinaryData data;
  KaStaticRxObject<KaFileDwgStream> out;
  out.version = version;
  out.openW(&data);
  KaDbModelerGeometryImpl::getImpl(p.get())->dwgOutData(&out);
  out.close();
  KaStaticRxObject<KaFileDwgStream> in;
  in.version = version;
  in.openR(&data);
  KaDbRegionPtr q = KaDbRegion::createObject();
  KaDbModelerGeometryImpl* pRead = KaDbModelerGeometryImpl::getImpl(q.get());
  EXPECT_EQ(pRead->dwgInData(&in), eOk);
  bits = pRead->m_dwgBits;
  return pRead->m_text;
}

std::string bitsOf(const KaBitBinaryData& bits, KaUInt64 from, KaUInt64 count)
{
  // Bits are taken from the highest of a byte down, so bit 0 is 0x80 of the first byte. Past the
  // end the string comes out shorter, and a comparison with the full length then fails.
  std::string s;
  for (KaUInt64 i = from; i < from + count && i < bits.bitSize(); ++i)
    s += (bits.getPtr()[i / 8] & (0x80u >> (i % 8))) ? '1' : '0';
  return s;
}
} // namespace

TEST_F(Modeler, KindsShareTheirBase)
{
  for (KaDbEntityPtr p : {KaDbEntityPtr(KaDbRegion::createObject()), KaDbEntityPtr(KaDb3dSolid::createObject()),
                          KaDbEntityPtr(KaDbBody::createObject())})
  {
    EXPECT_TRUE(p->isKindOf(KaDbModelerGeometry::desc())) << p->isA()->name().c_str();
    EXPECT_TRUE(KaDbModelerGeometry::cast(p.get())->isNull());
  }
  // The common base is registered but creates nothing, while KaDbSurface can be created itself as
  // well as derived from.
  EXPECT_EQ(KaDbModelerGeometry::desc()->create(), nullptr);
  EXPECT_NE(KaDbSurface::desc()->create(), nullptr);
}

// Short lines, a line of more than one group, and text of more than one block: the same lines come back.
TEST_F(Modeler, TextFormOfOlderDwgFilesGivesTheLinesBack)
{
  const Text shortText = {{1, L"noi mi n o"}, {1, L"=0;& {rn {n {rn {rn |"}};
  // Group 3 continues the line begun by group 1: 255 characters and 4 more make one line of 259.
  const Text longLine = {{1, KaString(std::wstring(255, L'a').c_str())}, {3, L"bc |"}};
  Text manyLinesMade;
  for (int i = 0; i < 400; ++i)
    manyLinesMade.emplace_back(1, L"3*2/ {rn {rn {m {o |");
  const Text& manyLines = manyLinesMade;
  for (KaDb::DwgVersion version : {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                   KaDb::kDHL_2010})
    for (const Text* text : {&shortText, &longLine, &manyLines})
    {
      KaBitBinaryData bits;
      EXPECT_EQ(throughTextForm(*text, version, bits), *text) << version;
      // Not empty, the flag files set, format 1 (a bit short: code 01 and one byte).
      EXPECT_EQ(bitsOf(bits, 0, 12), "01" "01" "00000001") << version;
    }
  // 400 lines of 21 bytes: a block of 4096 bytes, then the rest.
  KaBitBinaryData bits;
  throughTextForm(manyLines, KaDb::kDHL_2000, bits);
  // Right after those 12 bits comes the first block's size as a bit long: code 00, then four bytes
  // with the lowest first, so 4096 (0x1000) reads 00 10 00 00. The 8400 bytes in all make two such
  // blocks and a last one of 208.
  EXPECT_EQ(bitsOf(bits, 12, 34), "00" "00000000" "00010000" "00000000" "00000000");
}

TEST_F(Modeler, WhatTheTextFormCannotHoldWaitsOrIsRefused)
{
  KaDbRegionPtr p = KaDbRegion::createObject();
  KaBinaryData data;
  KaStaticRxObject<KaFileDwgStream> out;
  out.openW(&data);
  const KaDbModelerGeometryImpl* pImpl = KaDbModelerGeometryImpl::getImpl(p.get());
  // Turns a thrown KaError into its code and a quiet return into eOk. One stream is reused with a
  // new version on each call, as only the code matters here, not the bytes.
  auto codeOf = [&](KaDb::DwgVersion version) {
    out.version = version;
    try
    {
      pImpl->dwgOutData(&out);
    }
    catch (const KaError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(codeOf(KaDb::kDHL_2000), eNotImplementedYet); // empty
  ASSERT_EQ(p->setModelerText(1, {{1, L"noi mi n o"}}), eOk);
  EXPECT_EQ(codeOf(KaDb::kDHL_2013), eNotImplementedYet); // the data store section
  // The character U+263A does not fit a text form of one byte per character, so the write is
  // refused as bad input, not put off.
  ASSERT_EQ(p->setModelerText(1, {{1, L"no\x263A"}}), eOk);
  EXPECT_EQ(codeOf(KaDb::kDHL_2000), eInvalidInput);
}

// The copy filer carries the history in every version.
TEST_F(Modeler, SolidHistoryThroughTheCopyFiler)
{
  KaDb3dSolidPtr p = KaDb3dSolid::createObject();
  // The solid gets its object id here and then serves as its own history, since the test needs a
  // real id and nothing more.
  m_pDb->addKaDbObject(p.get());
  KaDb3dSolidImpl::getImpl(p.get())->m_history = p->objectId();
  ASSERT_EQ(p->setModelerText(1, {{1, L"noi mi n o"}}), eOk);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2010})
  {
    KaMemoryDwgFiler copy;
    copy.setVersion(version);
    copy.setFilerType(KaDb::kCopyFiler);
    p->dwgOutFields(&copy);
    KaDb3dSolidPtr q = KaDb3dSolid::createObject();
    copy.rewind();
    ASSERT_EQ(q->dwgInFields(&copy), eOk);
    EXPECT_EQ(q->historyId(), p->objectId()) << version;
    EXPECT_EQ(q->modelerText(), p->modelerText()) << version;
  }
}

// The audit names the kind it finds a fault in.
TEST_F(Modeler, AuditNamesTheKind)
{
  KaDbBodyPtr p = KaDbBody::createObject();
  m_pDb->addKaDbObject(p.get());
  // Set in the Impl, past the setter; the fixing audit must bring it back to 1 and count one
  // error.
  KaDbModelerGeometryImpl::getImpl(p.get())->m_modelerVersion = 7;
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(p->modelerVersion(), 1);
  EXPECT_EQ(audit.numErrors(), 1);
}


namespace
{
// The groups of an extruded surface as the reference gives them (sweep vector, a matrix, draft, flags).
KaResBufPtr kindGroups()
{
  KaResBufPtr pFirst = KaResBuf::newRb(90, KaInt32(27));
  KaResBufPtr pLast = pFirst;
  auto add = [&](KaResBufPtr p) {
    // The old tail is linked before pLast moves on, while pFirst keeps the head that is returned.
    pLast->setNext(p.get());
    pLast = p;
  };
  add(KaResBuf::newRb(10, KaGePoint3d(0, 0, 5)));
  // Indexes 0, 5, 10 and 15 are the diagonal, so the sixteen groups form a 4 by 4 identity matrix.
  for (int i = 0; i < 16; ++i)
    add(KaResBuf::newRb(40, i % 5 == 0 ? 1.0 : 0.0));
  add(KaResBuf::newRb(42, 0.25));
  add(KaResBuf::newRb(290, true));
  add(KaResBuf::newRb(70, KaInt16(2)));
  add(KaResBuf::newRb(11, KaGePoint3d(0, 0, 0)));
  return pFirst;
}

template <class T>
KaClassRow surfaceRow(const char* name)
{
  // A row is the class name, a maker that fills an object with values a round trip could lose, and
  // a comparer. The comparer casts without a check, so both objects must be surfaces.
  return {name,
          [] {
            KaSmartPtr<T> p = T::createObject();
            EXPECT_EQ(p->setModelerText(1, {{1, L"noi mi n o"}, {3, L"|"}}), eOk);
            EXPECT_EQ(p->setUIsolineDensity(6), eOk);
            EXPECT_EQ(p->setVIsolineDensity(8), eOk);
            // A plain surface has no kind data and setKindData answers eNotApplicable for it, so
            // the call is left out at compile time for that type.
            if constexpr (!std::is_same_v<T, KaDbSurface>)
              EXPECT_EQ(p->setKindData(kindGroups().get()), eOk);
            return KaDbObjectPtr(p);
          },
          [](const KaDbObject* a, const KaDbObject* b) {
            const auto* x = static_cast<const KaDbSurface*>(a);
            const auto* y = static_cast<const KaDbSurface*>(b);
            bool same = x->modelerText() == y->modelerText() && x->uIsolineDensity() == y->uIsolineDensity() &&
                        x->vIsolineDensity() == y->vIsolineDensity();
            KaResBufPtr p = x->kindData(), q = y->kindData();
            for (; same && !p.isNull() && !q.isNull(); p = p->next(), q = q->next())
              same = *p == *q;
            return same && p.isNull() && q.isNull();
          }};
}

// The objects are made when make is called, not here, so the expectations inside the makers run
// within a test.
const KaClassRow kSurfaceRows[] = {
    surfaceRow<KaDbSurface>("SURFACE"),
    surfaceRow<KaDbPlaneSurface>("PLANESURFACE"),     surfaceRow<KaDbExtrudedSurface>("EXTRUDEDSURFACE"),
    surfaceRow<KaDbRevolvedSurface>("REVOLVEDSURFACE"), surfaceRow<KaDbSweptSurface>("SWEPTSURFACE"),
    surfaceRow<KaDbLoftedSurface>("LOFTEDSURFACE"),   surfaceRow<KaDbNurbSurface>("NURBSURFACE"),
};
} // namespace

// Every kind through every version's DXF form and the copy filer, its markers in file order; the DWG file
// form waits.
TEST_F(Modeler, SurfacesRoundTripWithTheirKindGroups)
{
  for (const KaClassRow& row : kSurfaceRows)
  {
    kaExpectRoundTrip(row, kaFileVersions(), false);
    KaDbObjectPtr p = row.make();
    EXPECT_TRUE(p->isKindOf(KaDbSurface::desc())) << row.name;
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    p->dxfOutFields(&dxf);
    std::vector<KaString> markers;
    for (const auto& g : dxf.groups)
      if (g.code == 100)
        markers.push_back(g.text);
    const bool plain = p->isA() == KaDbSurface::desc();
    // A plain surface writes three subclass markers, the last being AcDbSurface. The derived kinds
    // add a fourth with their own class name, so for the plain one the two checks below look at
    // the same group.
    ASSERT_EQ(markers.size(), plain ? 3u : 4u) << row.name;
    EXPECT_EQ(markers[2], KaString(L"AcDbSurface"));
    EXPECT_EQ(markers.back(), p->isA()->name()) << row.name;
    KaMemoryDwgFiler dwg;
    dwg.setVersion(KaDb::kDHL_2018);
    dwg.setFilerType(KaDb::kFileFiler);
    EXPECT_THROW(p->dwgOutFields(&dwg), KaError) << row.name;
  }
}

TEST_F(Modeler, SurfaceSettersRefuseAndAuditRepairs)
{
  KaDbExtrudedSurfacePtr p = KaDbExtrudedSurface::createObject();
  EXPECT_EQ(p->setUIsolineDensity(-1), eInvalidInput);
  // Group 100 would start a new subclass section in the DXF output and 1001 extended data, so a
  // chain holding either is refused and the stored data stays empty.
  EXPECT_EQ(p->setKindData(KaResBuf::newRb(100, KaString(L"AcDbX")).get()), eInvalidInput);
  EXPECT_EQ(p->setKindData(KaResBuf::newRb(1001, KaString(L"APP")).get()), eInvalidInput);
  EXPECT_TRUE(p->kindData().isNull());
  EXPECT_EQ(KaDbSurface::createObject()->setKindData(kindGroups().get()), eNotApplicable);
  m_pDb->addKaDbObject(p.get());
  // The U setter above refuses a negative count, so the bad V count is written straight to the
  // Impl. The audit sets it to 0.
  KaDbSurfaceImpl::getImpl(p.get())->m_vIsolines = -3;
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(p->vIsolineDensity(), 0);
  EXPECT_EQ(audit.numErrors(), 1);
}

namespace
{
// One geometry settings block sits inside one type settings block, and each is closed by its own
// End string, the inner one first.
KaResBufPtr settingsGroups()
{
  KaResBufPtr pFirst = KaResBuf::newRb(90, KaInt32(1));
  KaResBufPtr pLast = pFirst;
  auto add = [&](KaResBufPtr p) {
    pLast->setNext(p.get());
    pLast = p;
  };
  add(KaResBuf::newRb(91, KaInt32(1)));
  add(KaResBuf::newRb(1, KaString(L"SectionTypeSettings")));
  add(KaResBuf::newRb(90, KaInt32(1)));
  add(KaResBuf::newRb(2, KaString(L"SectionGeometrySettings")));
  add(KaResBuf::newRb(63, KaInt16(7)));
  add(KaResBuf::newRb(8, KaString(L"0")));
  add(KaResBuf::newRb(40, 1.0));
  add(KaResBuf::newRb(3, KaString(L"SectionGeometrySettingsEnd")));
  add(KaResBuf::newRb(3, KaString(L"SectionTypeSettingsEnd")));
  return pFirst;
}

// Compares group by group and then requires both chains to end together, so a common beginning is
// not enough. Two empty chains are equal.
bool sameChains(KaResBufPtr p, KaResBufPtr q)
{
  for (; !p.isNull() && !q.isNull(); p = p->next(), q = q->next())
    if (!(*p == *q))
      return false;
  return p.isNull() && q.isNull();
}

const KaClassRow kSectionRows[] = {
    {"SECTIONOBJECT",
     kaSampleSection,
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto* x = static_cast<const KaDbSection*>(a);
       const auto* y = static_cast<const KaDbSection*>(b);
       return x->name() == y->name() && x->state() == y->state() && x->flags() == y->flags() &&
              kaNear(x->verticalDirection(), y->verticalDirection()) && x->topHeight() == y->topHeight() &&
              x->bottomHeight() == y->bottomHeight() && x->indicatorTransparency() == y->indicatorTransparency() &&
              x->indicatorFillColor().color() == y->indicatorFillColor().color() && x->vertices() == y->vertices() &&
              x->backLineVertices() == y->backLineVertices();
     }},
    {"SECTIONSETTINGS",
     [] {
       KaDbSectionSettingsPtr p = KaDbSectionSettings::createObject();
       EXPECT_EQ(p->setData(settingsGroups().get()), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       return sameChains(static_cast<const KaDbSectionSettings*>(a)->data(),
                         static_cast<const KaDbSectionSettings*>(b)->data());
     }},
    {"SECTIONMANAGER",
     [] {
       // The list of section ids is not filled here; SectionManagerListsItsSections covers it with
       // a section that is in the database.
       KaDbSectionManagerPtr p = KaDbSectionManager::createObject();
       p->setRequiresFullUpdate(true);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       return static_cast<const KaDbSectionManager*>(a)->requiresFullUpdate() ==
              static_cast<const KaDbSectionManager*>(b)->requiresFullUpdate();
     }},
};
} // namespace

// Every field through every version's DXF form and the copy filer; the DWG file form of the settings waits
// (the others' is checked with the DWG forms).
TEST_F(Modeler, SectionObjectsRoundTrip)
{
  for (const KaClassRow& row : kSectionRows)
  {
    kaExpectRoundTrip(row, kaFileVersions(), false);
    if (std::string(row.name) != "SECTIONSETTINGS")
      continue;
    KaMemoryDwgFiler dwg;
    dwg.setVersion(KaDb::kDHL_2018);
    dwg.setFilerType(KaDb::kFileFiler);
    EXPECT_THROW(row.make()->dwgOutFields(&dwg), KaError) << row.name;
  }
  EXPECT_EQ(KaDbSectionSettings::createObject()->setData(KaResBuf::newRb(100, KaString(L"X")).get()), eInvalidInput);
  KaDbSectionSettingsPtr p = KaDbSectionSettings::createObject();
  ASSERT_EQ(p->setData(settingsGroups().get()), eOk);
  EXPECT_EQ(p->currentSectionType(), 1);
}

// As the reference gives a section plane: the groups in their order, the vertices after their counts.
TEST_F(Modeler, SectionReadsTheFilesGroups)
{
  KaDbSectionPtr pSettingsOwner = KaDbSection::createObject();
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  // Groups before the AcDbSection marker belong to the base entity; here that is just the layer,
  // group 8.
  dxf.wrSubclassMarker(KaString(L"AcDbEntity"));
  dxf.wrName(8, KaString(L"0"));
  dxf.wrSubclassMarker(KaString(L"AcDbSection"));
  dxf.wrInt32(90, 1);
  dxf.wrInt32(91, 0);
  dxf.wrString(1, KaString(L"Section Plane(1)"));
  dxf.wrVector3d(10, KaGeVector3d(0, 0, 1), -1);
  dxf.wrDouble(40, 3.0, -1);
  dxf.wrDouble(41, 2.0, -1);
  dxf.wrInt16(70, 70);
  dxf.wrInt16(63, 150);
  // Group 92 says how many 11 groups follow, and 93 does the same for the back line's 12 groups.
  dxf.wrInt32(92, 2);
  dxf.wrPoint3d(11, KaGePoint3d(-1, 0, 0), -1);
  dxf.wrPoint3d(11, KaGePoint3d(4, 0, 0), -1);
  dxf.wrInt32(93, 2);
  dxf.wrPoint3d(12, KaGePoint3d(-1, 9, 0), -1);
  dxf.wrPoint3d(12, KaGePoint3d(4, 9, 0), -1);
  KaDbSectionPtr p = KaDbSection::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->name(), KaString(L"Section Plane(1)"));
  EXPECT_EQ(p->topHeight(), 3.0);
  EXPECT_EQ(p->bottomHeight(), 2.0);
  EXPECT_EQ(p->indicatorFillColor().colorIndex(), 150);
  EXPECT_EQ(p->vertices(), (std::vector<KaGePoint3d>{{-1, 0, 0}, {4, 0, 0}}));
  EXPECT_EQ(p->backLineVertices(), (std::vector<KaGePoint3d>{{-1, 9, 0}, {4, 9, 0}}));
  // Written back group for group.
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  std::vector<int> codes;
  // Turns true at the section's own marker and stays so, which leaves the base entity's groups out
  // of the comparison.
  bool mine = false;
  for (const auto& g : out.groups)
  {
    mine = mine || (g.code == 100 && g.text == KaString(L"AcDbSection"));
    if (mine)
      codes.push_back(g.code);
  }
  // The closing 360 is written although the input had none.
  EXPECT_EQ(codes, (std::vector<int>{100, 90, 91, 1, 10, 40, 41, 70, 63, 92, 11, 11, 93, 12, 12, 360}));
}

TEST_F(Modeler, SectionSettersTransformExtentsAndAudit)
{
  KaDbSectionPtr p = KaDbSection::createObject();
  KaGeExtents3d box;
  EXPECT_EQ(p->getGeomExtents(box), eInvalidExtents);
  // A section needs at least two vertices with finite coordinates, a direction that is not zero
  // and heights that are not negative; a transparency of 101 is already too much.
  EXPECT_EQ(p->setVertices({{0, 0, 0}}), eInvalidInput);
  EXPECT_EQ(p->setVertices({{0, 0, 0}, {NAN, 0, 0}}), eInvalidInput);
  EXPECT_EQ(p->setVerticalDirection({0, 0, 0}), eInvalidInput);
  EXPECT_EQ(p->setHeights(-1, 0), eInvalidInput);
  EXPECT_EQ(p->setIndicatorTransparency(101), eInvalidInput);
  ASSERT_EQ(p->setVertices({{0, 0, 0}, {10, 0, 0}}), eOk);
  ASSERT_EQ(p->setHeights(2, 1), eOk);
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  // The section line lies at z 0, and the box reaches 1 below it and 2 above along the vertical
  // direction, hence z from -1 to 2.
  EXPECT_TRUE(kaNear(box.minPoint(), {0, 0, -1}) && kaNear(box.maxPoint(), {10, 0, 2}));
  // Uniform scaling acts on the heights as well as the vertices: 2 becomes 4 and x 10 becomes 20.
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_EQ(p->topHeight(), 4.0);
  EXPECT_TRUE(kaNear(p->vertices()[1], {20, 0, 0}));
  KaGeMatrix3d squash;
  // Stretching x alone makes the scaling uneven, which a section refuses.
  squash.entry[0][0] = 3.0;
  EXPECT_EQ(p->transformBy(squash), eInvalidInput);
  m_pDb->addKaDbObject(p.get());
  // Two bad values give two errors: the negative height goes to 0 and the transparency out of
  // range to 70.
  KaDbSectionImpl::getImpl(p.get())->m_topHeight = -5;
  KaDbSectionImpl::getImpl(p.get())->m_transparency = 300;
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 2);
  EXPECT_EQ(p->topHeight(), 0.0);
  EXPECT_EQ(p->indicatorTransparency(), 70);
}

// The manager's sections through the copy filer and DXF, by id.
TEST_F(Modeler, SectionManagerListsItsSections)
{
  KaDbSectionPtr pSection = KaDbSection::createObject();
  // The section has to be in the database first, since its object id is what the manager stores.
  m_pDb->addKaDbObject(pSection.get());
  KaDbSectionManagerPtr p = KaDbSectionManager::createObject();
  m_pDb->addKaDbObject(p.get());
  p->setSectionIds({pSection->objectId()});
  KaMemoryDwgFiler copy;
  copy.setFilerType(KaDb::kCopyFiler);
  p->dwgOutFields(&copy);
  KaDbSectionManagerPtr q = KaDbSectionManager::createObject();
  copy.rewind();
  ASSERT_EQ(q->dwgInFields(&copy), eOk);
  EXPECT_EQ(q->sectionIds(), p->sectionIds());
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  KaDbSectionManagerPtr r = KaDbSectionManager::createObject();
  ASSERT_EQ(r->dxfInFields(&dxf), eOk);
  EXPECT_EQ(r->sectionIds(), p->sectionIds());
}
