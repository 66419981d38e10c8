/*
 * Checks database classes by building objects through their setters, or by writing a DXF fragment
 * into a memory filer, then reading, writing and comparing. The table kRows pairs a maker with a
 * comparer for each class name, and the first test runs its rows through the shared round trip
 * helper. The remaining tests feed hand-made groups to dxfInFields, compare what dxfOutFields
 * returns, and probe the setters, transforms and audits. The fixture supplies the database m_pDb
 * and the host whose log lines back the checks on messages. A filer gets its version before it is
 * used, because the groups written depend on it.
 */
#include "KaDb3dSolid.h"
#include "KaDbAuditInfo.h"
#include "KaDbBody.h"
#include "KaDbDimAssoc.h"
#include "KaDbLight.h"
#include "KaDbSubDMesh.h"
#include "KaDbHelix.h"
#include "KaDbDetailViewStyle.h"
#include "KaDbSectionViewStyle.h"
#include "KaDbMentalRayRenderSettings.h"
#include "KaDbModelDocViewStyle.h"
#include "KaDbRenderSettings.h"
#include "KaDbRapidRTRenderSettings.h"
#include "KaDbEntityImpl.h"
#include "KaDbLine.h"
#include "KaDbHostAppServices.h"
#include "KaDbProxyEntity.h"
#include "KaDbProxyObject.h"
#include "KaDbRegion.h"
#include "KaDbSun.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaStaticRxObject.h"

#include <functional>
#include <numbers>
#include <vector>

// SUN, LIGHT, MESH, HELIX, the view styles, the render settings, REGION, 3DSOLID, BODY, DIMASSOC and the proxies of files: every field through every version's DXF and DWG form (both filer
// kinds), fragments as files give them, version gates, audit findings, and what waits for a modeler.
namespace
{
using Solids = KaEntityClassDbTest;

using Text = std::vector<std::pair<KaInt16, KaString>>;
// Pairs of group code and text line. The order of the codes matters: setModelerText refuses a list
// that starts with 3, and ModelerDataFollowsTheVersion expects 1, 1, 3 back in this order, so a
// changed entry here means changed code lists there.
const Text kText = {{1, L"noi mi n o"}, {1, L"=0;& {rn {n {rn {rn |"}, {3, L" {rn {m {o |"}};

using Row = KaClassRow;

// An unchecked downcast: nothing verifies the class at run time, so the maker and the comparer of
// a row must agree on T.
template <class T>
const T* as(const KaDbObject* p)
{
  return static_cast<const T*>(p);
}

// Builds the row for a class that holds modeler text. The lambdas capture nothing, as T is fixed
// at compile time. Equality means the same text lines and the same modeler version; no geometry is
// evaluated.
template <class T>
Row modelerRow(const char* name)
{
  return {name,
          [] {
            KaSmartPtr<T> p = T::createObject();
            // EXPECT and not ASSERT, here and in the makers below: a fatal GoogleTest assertion
            // returns without a value, which does not compile in a lambda that returns a pointer.
            EXPECT_EQ(p->setModelerText(1, kText), eOk);
            return KaDbObjectPtr(p);
          },
          [](const KaDbObject* a, const KaDbObject* b) {
            return as<T>(a)->modelerText() == as<T>(b)->modelerText() &&
                   as<T>(a)->modelerVersion() == as<T>(b)->modelerVersion();
          }};
}

// A row is a name, a maker and a comparer, and the objects are made when a test calls the maker,
// not when the table is built. A new field of a class needs a value in its maker and a term in its
// comparer, or its loss in a round trip goes unnoticed.
const Row kRows[] = {
    {"SUN",
     [] {
       KaDbSunPtr p = KaDbSun::createObject();
       p->setOn(true);
       KaCmColor c;
       c.setRGB(250, 200, 10);
       p->setSunColor(c);
       EXPECT_EQ(p->setIntensity(2.5), eOk);
       p->setShadowsOn(false);
       // The time is in milliseconds after midnight, so 3600000 is one hour. The values differ
       // from the day and time the audit falls back to, 2455826 and 54000000, so such a fallback
       // would show in the comparison.
       EXPECT_EQ(p->setDateTime(2460000, 3600000), eOk);
       p->setDaylightSaving(true);
       p->setShadowType(1);
       p->setShadowMapSize(1024);
       p->setShadowSoftness(3);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbSun>(a), *y = as<KaDbSun>(b);
       // The colour is compared by its index, which for a colour set by RGB is the index the
       // colour class derives from it.
       return x->isOn() == y->isOn() && x->sunColor().colorIndex() == y->sunColor().colorIndex() &&
              x->intensity() == y->intensity() && x->shadowsOn() == y->shadowsOn() &&
              x->julianDay() == y->julianDay() && x->timeMs() == y->timeMs() &&
              x->isDaylightSaving() == y->isDaylightSaving() && x->shadowType() == y->shadowType() &&
              x->shadowMapSize() == y->shadowMapSize() && x->shadowSoftness() == y->shadowSoftness();
     }},
    modelerRow<KaDbRegion>("REGION"),
    modelerRow<KaDb3dSolid>("3DSOLID"),
    modelerRow<KaDbBody>("BODY"),
    {"DIMASSOC",
     [] {
       KaDbDimAssocPtr p = KaDbDimAssoc::createObject();
       // Two references that cover different halves of the structure: a fills the main object's
       // fields, b the intersection's. Together they take both sides of hasIntersect through the
       // copy.
       KaDbDimAssoc::PointRef a, b;
       a.osnapType = 13;
       a.mainSubentType = 2;
       a.mainGsMarker = 7;
       a.nearParam = 4.125;
       a.point = {1, 2, 3};
       a.mainXrefHandles = {L"1F"};
       b.osnapType = 3;
       b.hasIntersect = true;
       b.intersectSubentType = 1;
       b.intersectGsMarker = 9;
       b.intersectXrefHandles = {L"2A", L"2B"};
       b.hasLastPointRef = 1;
       // The first argument is a bit mask with one bit per tied point. 5 is binary 101, two bits,
       // so it must come with two references.
       EXPECT_EQ(p->setPointRefs(5, {a, b}), eOk);
       p->setTransSpace(true);
       p->setRotatedType(1);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbDimAssoc>(a), *y = as<KaDbDimAssoc>(b);
       return x->associativity() == y->associativity() && x->isTransSpace() == y->isTransSpace() &&
              x->rotatedType() == y->rotatedType() && x->pointRefs() == y->pointRefs();
     }},
    {"LIGHT",
     [] {
       KaDbLightPtr p = KaDbLight::createObject();
       p->setName(L"Spotlight1");
       EXPECT_EQ(p->setLightType(KaDbLight::kSpot), eOk);
       p->setOn(false);
       KaCmColor c;
       c.setColorIndex(5);
       p->setLightColor(c);
       EXPECT_EQ(p->setIntensity(5.4), eOk);
       p->setPosition({1861.5, 2318.25, 1.0});
       p->setTargetLocation({2474.0, 2128.0, 0.0});
       // Hotspot first, then falloff, in radians. The hotspot may not be the larger: the light
       // test below has 1.0 with 0.5 refused.
       EXPECT_EQ(p->setConeAngles(0.5, 0.75), eOk);
       p->setCastShadows(false);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbLight>(a), *y = as<KaDbLight>(b);
       return x->name() == y->name() && x->lightType() == y->lightType() && x->isOn() == y->isOn() &&
              x->lightColor().colorIndex() == y->lightColor().colorIndex() && x->intensity() == y->intensity() &&
              kaNear(x->position(), y->position()) && kaNear(x->targetLocation(), y->targetLocation()) &&
              kaNear(x->hotspotAngle(), y->hotspotAngle()) && kaNear(x->falloffAngle(), y->falloffAngle()) &&
              x->castShadows() == y->castShadows();
     }},
    {"MESH",
     [] {
       KaDbSubDMeshPtr p = KaDbSubDMesh::createObject();
       // A face is a vertex count followed by that many indices, so the list holds the triangles
       // 0-1-2 and 0-2-3. Edges are pairs of indices, five here, with one crease for each. The
       // third crease, 1.5, falls on edge 2-0, the diagonal both triangles share. The last
       // argument is the subdivision level.
       EXPECT_EQ(p->setMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}}, {3, 0, 1, 2, 3, 0, 2, 3},
                            {0, 1, 1, 2, 2, 0, 2, 3, 3, 0}, {0, 0, 1.5, 0, 0}, 2),
                 eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbSubDMesh>(a), *y = as<KaDbSubDMesh>(b);
       return x->vertices() == y->vertices() && x->faceList() == y->faceList() && x->edgeList() == y->edgeList() &&
              x->creases() == y->creases() && x->subdivisionLevel() == y->subdivisionLevel();
     }},
    {"HELIX",
     [] {
       KaDbHelixPtr p = KaDbHelix::createObject();
       // The start point (4, 2, 3) lies 3 from the axis through (1, 2, 3), which agrees with the
       // radius of 3.0 that follows. After it come 5.5 turns, a turn height of 0.25, the left hand
       // and the constraint.
       EXPECT_EQ(p->setHelix({1, 2, 3}, {0, 0, 2}, {4, 2, 3}, 3.0, 5.5, 0.25, false, KaDbHelix::kTurns), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbHelix>(a), *y = as<KaDbHelix>(b);
       return kaNear(x->axisPoint(), y->axisPoint()) && kaNear(x->axisVector(), y->axisVector()) &&
              kaNear(x->startPoint(), y->startPoint()) && x->baseRadius() == y->baseRadius() &&
              x->turns() == y->turns() && x->turnHeight() == y->turnHeight() &&
              x->isRightHanded() == y->isRightHanded() && x->constrain() == y->constrain();
     }},
    {"ACDBSECTIONVIEWSTYLE",
     [] {
       KaDbSectionViewStylePtr p = KaDbSectionViewStyle::createObject();
       p->setDescription(L"Metric50");
       // Takes a copy of the fields, edits it and hands it back whole, so setFields can judge the
       // set as one. Positions come from the layout's find by group code, which keeps the row
       // independent of where a field stands.
       KaDbViewStyleLayout::Values v = p->fields();
       v.values[KaDbSectionViewStyle::layout().find(40)].real = 5.0;
       v.values[KaDbSectionViewStyle::layout().find(300)].text = L"I, O, Q";
       // Relies on the last field of the layout being the one that holds a list of reals.
       v.values.back().reals = {0.0, 1.5};
       // DWG files hold every colour.
       for (KaDbViewStyleLayout::Value& value : v.values)
         value.present = true;
       v.values[KaDbSectionViewStyle::layout().find(62, 1)].integer = 5;
       EXPECT_EQ(p->setFields(v), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbSectionViewStyle>(a), *y = as<KaDbSectionViewStyle>(b);
       return x->description() == y->description() && x->fields() == y->fields();
     }},
    {"MENTALRAYRENDERSETTINGS",
     [] {
       KaDbMentalRayRenderSettingsPtr p = KaDbMentalRayRenderSettings::createObject();
       p->setDescription(L"Medium");
       KaDbViewStyleLayout::Values v = p->fields();
       v.values[KaDbMentalRayRenderSettings::layout().find(40)].real = 3.0;
       v.values[KaDbMentalRayRenderSettings::layout().find(1)].text = L"a.mi";
       EXPECT_EQ(p->setFields(v), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbMentalRayRenderSettings>(a), *y = as<KaDbMentalRayRenderSettings>(b);
       return x->description() == y->description() && x->fields() == y->fields();
     }},
    {"RAPIDRTRENDERSETTINGS",
     [] {
       KaDbRapidRTRenderSettingsPtr p = KaDbRapidRTRenderSettings::createObject();
       KaDbViewStyleLayout::Values v = p->fields();
       v.values[KaDbRapidRTRenderSettings::layout().find(90, 1)].integer = 5;
       EXPECT_EQ(p->setFields(v), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       return as<KaDbRapidRTRenderSettings>(a)->fields() == as<KaDbRapidRTRenderSettings>(b)->fields();
     }},
    {"ACAD_PROXY_OBJECT",
     [] {
       KaDbProxyObjectPtr p = KaDbProxyObject::createObject();
       KaBinaryData data;
       for (int i = 0; i < 300; ++i)
         data.push_back(static_cast<KaUInt8>(i));
       // 2395 is a count of bits, not bytes: 299 full bytes and 3 bits more, so all 300 bytes are
       // needed and the last is partly used. A size rounded to whole bytes on the way would give
       // 2400 and fail the comparison.
       EXPECT_EQ(p->setData(523, data, 2395, 1), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbProxyObject>(a), *y = as<KaDbProxyObject>(b);
       return x->applicationClassId() == y->applicationClassId() && x->dataBitSize() == y->dataBitSize() &&
              x->data() == y->data() && x->references() == y->references() &&
              x->originalDataFormat() == y->originalDataFormat();
     }},
};

TEST_F(Solids, RoundTripInEveryVersionAndBothForms)
{
  // The sun, lights and view styles have their DWG file form here (a point reference of a DWG file holds no
  // intersection: DIMASSOC's is checked by its fragment); the others wait for it or keep a file's own bits
  // (modeler data), so only the copy filer carries their every field.
  for (const Row& row : kRows)
  {
    // A std::string makes the comparisons below compare characters; == on plain character pointers
    // would compare addresses.
    const std::string name = row.name;
    kaExpectRoundTrip(row, kaFileVersions(), name == "SUN" || name == "LIGHT" || name == "ACDBSECTIONVIEWSTYLE");
  }
}

// The sun as drawings give it, written back group for group; white is index 7 with its true colour.
TEST_F(Solids, SunFragmentReadsAndWritesBackAsGiven)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbSun"));
  dxf.wrInt32(90, 1);
  dxf.wrBool(290, false);
  dxf.wrInt16(63, 7);
  // 16777215 is 0xFFFFFF, red, green and blue all at 255.
  dxf.wrInt32(421, 16777215);
  dxf.wrDouble(40, 1.0, -1);
  dxf.wrBool(291, true);
  dxf.wrInt32(91, 2455826);
  // 54000000 ms is 15 hours, three in the afternoon.
  dxf.wrInt32(92, 54000000);
  dxf.wrBool(292, false);
  dxf.wrInt32(70, 2);
  dxf.wrInt16(71, 256);
  dxf.wrInt8(280, 1);
  KaDbSunPtr p = KaDbSun::createObject();
  // The filer that was written to serves directly as the source, with no rewind in between. The
  // DWG filer differs: it is rewound before reading, as in the DIMASSOC test.
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->shadowType(), 2);
  EXPECT_EQ(p->timeMs(), 54000000);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // ASSERT, as the loop indexes both lists by the same counter and would run past the end of the
  // shorter one.
  ASSERT_EQ(out.groups.size(), dxf.groups.size());
  for (std::size_t i = 0; i < out.groups.size(); ++i)
  {
    EXPECT_EQ(out.groups[i].code, dxf.groups[i].code) << i;
    EXPECT_EQ(out.groups[i].integer, dxf.groups[i].integer) << i;
  }
  // A new sun says the same.
  KaMemoryDxfFiler fresh;
  fresh.setVersion(KaDb::kDHL_2018);
  KaDbSun::createObject()->dxfOutFields(&fresh);
  ASSERT_EQ(fresh.groups.size(), dxf.groups.size());
  // Position 3 follows from the fragment's order: marker 0, version 1, on flag 2, colour index 3,
  // true colour 4.
  EXPECT_EQ(fresh.groups[3].integer, 7);
  EXPECT_EQ(fresh.groups[4].integer, 16777215);
}

TEST_F(Solids, SunSettersRefuseAndAuditRepairs)
{
  KaDbSunPtr p = KaDbSun::createObject();
  EXPECT_EQ(p->setIntensity(-1.0), eInvalidInput);
  // 86400000 ms is a full 24 hours, one past the last valid value 86399999; the end of a day has
  // to be given as time 0 of the next.
  EXPECT_EQ(p->setDateTime(2455826, 86400000), eInvalidInput);
  EXPECT_EQ(p->setDateTime(0, 0), eInvalidInput);
  m_pDb->addKaDbObject(p);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbSun"));
  // Three values the setters would refuse. Reading takes them with eOk, so a damaged drawing still
  // opens and the audit has something to find; 90000000 ms would be 25 hours.
  dxf.wrDouble(40, -3.0, -1);
  dxf.wrInt32(91, -5);
  dxf.wrInt32(92, 90000000);
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  // One finding per bad value. With fixing turned on, the audit also puts in the replacements
  // checked next.
  EXPECT_EQ(audit.numErrors(), 3);
  EXPECT_EQ(p->intensity(), 1.0);
  EXPECT_EQ(p->timeMs(), 54000000);
  EXPECT_EQ(p->julianDay(), 2455826);
}

// DXF up to 2010: the modeler format and the text lines as read; from 2007 the revision GUID, and a
// 3DSOLID's history; from 2013 the data lives in section ACDSDATA.
TEST_F(Solids, ModelerDataFollowsTheVersion)
{
  // The codes are those from the AcDbModelerGeometry marker on, the marker's own 100 included.
  struct Case
  {
    KaDb::DwgVersion version;
    std::vector<int> codes;
  };
  // The 1, 1, 3 in the middle are the three lines of kText. The second 100 opens the solid's own
  // subclass with its 350, which R13 lacks along with the GUID pair 290 and 2. The 2018 list still
  // carries the text, since this text stays in the entity; the last part of this test shows the
  // message that goes with it.
  const Case cases[] = {
      {KaDb::kDHL_R13, {100, 70, 1, 1, 3}},
      {KaDb::kDHL_2007, {100, 70, 1, 1, 3, 290, 2, 100, 350}},
      {KaDb::kDHL_2018, {100, 70, 1, 1, 3, 290, 2, 100, 350}},
  };
  KaDb3dSolidPtr p = KaDb3dSolid::createObject();
  ASSERT_EQ(p->setModelerText(1, kText), eOk);
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler out;
    out.setVersion(c.version);
    p->dxfOutFields(&out);
    std::vector<int> codes;
    bool afterEntity = false;
    // Groups common to entities come first and are skipped. The flag is raised before the push, so
    // the marker itself is collected.
    for (const auto& g : out.groups)
    {
      if (g.code == 100 && g.text == KaString(L"AcDbModelerGeometry"))
        afterEntity = true;
      if (afterEntity)
        codes.push_back(g.code);
    }
    EXPECT_EQ(codes, c.codes) << c.version;
  }
  // Read from 2013 on: no text, only the GUID; a save to 2010 names what it cannot write.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbModelerGeometry"));
  dxf.wrBool(290, true);
  dxf.wrString(2, KaString(L"{7cf5f000-46fc-4a48-beef-14b47a01fb47}"));
  KaDbRegionPtr pRegion = KaDbRegion::createObject();
  // The object needs a place in the database because the expected message quotes its handle.
  m_pDb->addKaDbObject(pRegion);
  ASSERT_EQ(pRegion->dxfInFields(&dxf), eOk);
  // A GUID without text is enough for the region to count as holding a body, otherwise a drawing
  // read this way would look empty.
  EXPECT_FALSE(pRegion->isNull());
  KaMemoryDxfFiler older;
  older.setVersion(KaDb::kDHL_2010);
  // Database and file filer type are set so that the output is treated as a save to a file, where
  // a loss is to be reported to the host.
  older.setDatabase(m_pDb);
  older.setFilerType(KaDb::kFileFiler);
  pRegion->dxfOutFields(&older);
  EXPECT_TRUE(logged(L"REGION handle " + pRegion->objectId().getHandle().ascii() +
                     L": modeler data left out, the drawing kept it in section ACDSDATA, which DXF AC1024 cannot hold"));
  // Text that does not convert to the binary form stays in the entity for 2013 on, named: readers look in ACDSDATA.
  KaDb3dSolidPtr pKept = KaDb3dSolid::createObject();
  m_pDb->addKaDbObject(pKept);
  ASSERT_EQ(pKept->setModelerText(1, kText), eOk);
  KaMemoryDxfFiler newer;
  newer.setVersion(KaDb::kDHL_2018);
  newer.setDatabase(m_pDb);
  newer.setFilerType(KaDb::kFileFiler);
  pKept->dxfOutFields(&newer);
  // The expected text ends at the opening bracket, which leaves the wording of the reason after it
  // out of the check.
  EXPECT_TRUE(logged(L"3DSOLID handle " + pKept->objectId().getHandle().ascii() +
                     L": modeler data written in the entity in its text form, not in section ACDSDATA where DXF "
                     L"AC1032 readers look for it ("));
}

TEST_F(Solids, ModelerEdgesRefusedAndWaiting)
{
  KaDbBodyPtr p = KaDbBody::createObject();
  EXPECT_TRUE(p->isNull());
  // Refused in turn: a version of 3, a list that begins with a continuation line (3) with no line
  // (1) to continue, and a code that is neither 1 nor 3.
  EXPECT_EQ(p->setModelerText(3, kText), eInvalidInput);
  EXPECT_EQ(p->setModelerText(1, {{3, L"x"}}), eInvalidInput);
  EXPECT_EQ(p->setModelerText(1, {{2, L"x"}}), eInvalidInput);
  EXPECT_EQ(p->transformBy(KaGeMatrix3d::translation(KaGeVector3d(1, 0, 0))), eNotImplementedYet);
  KaGeExtents3d box;
  EXPECT_EQ(p->getGeomExtents(box), eNotImplementedYet);
  // The data store section of a DWG file of 2013 on waits.
  ASSERT_EQ(p->setModelerText(1, kText), eOk);
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2013);
  dwg.setFilerType(KaDb::kFileFiler);
  // The DWG writer signals waiting work with a KaError, whereas transformBy and getGeomExtents
  // above return eNotImplementedYet. A caller that saves has to be ready to catch it.
  EXPECT_THROW(p->dwgOutFields(&dwg), KaError);
}
// A proxy entity as files give it: class numbers, graphics, data, references; written back group for
// group, the graphics size in the code of the version.
TEST_F(Solids, ProxyEntityFragmentReadsAndWritesBackAsGiven)
{
  const KaUInt8 graphics[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const KaUInt8 data[] = {0xF0, 0x0F};
  KaDbLinePtr pTarget = KaDbLine::createObject();
  const KaDbObjectId target = m_pDb->addKaDbObject(pTarget);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R14);
  dxf.wrSubclassMarker(KaString(L"AcDbProxyEntity"));
  dxf.wrInt32(90, 498);
  dxf.wrInt32(91, 532);
  // Both binary blocks use code 310 and are told apart by the size group in front: 92 counts the
  // graphics in bytes, 93 the data in bits. 12 bits need two bytes, the second half used, which is
  // why the checks below expect a bit size of 12 but two bytes of data.
  dxf.wrInt32(92, 8);
  dxf.wrBinaryChunk(310, graphics, 8);
  dxf.wrInt32(93, 12);
  dxf.wrBinaryChunk(310, data, 2);
  dxf.wrObjectId(340, target);
  dxf.wrInt32(94, 0);
  KaDbProxyEntityPtr p = KaDbProxyEntity::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->applicationClassId(), 532);
  // R13 files name the subclass of a proxy object AcDbZombieObject.
  KaMemoryDxfFiler zombie;
  zombie.setVersion(KaDb::kDHL_R13);
  zombie.wrSubclassMarker(KaString(L"AcDbZombieObject"));
  zombie.wrInt32(90, 499);
  zombie.wrInt32(91, 535);
  // No graphics for an object, so the data size follows the class numbers directly. 16 bits fill
  // the two bytes exactly.
  zombie.wrInt32(93, 16);
  zombie.wrBinaryChunk(310, data, 2);
  // A 330 here, a 340 in the entity above: both are taken as references. 331 is not, as the
  // refusal further down shows.
  zombie.wrObjectId(330, target);
  KaDbProxyObjectPtr pZombie = KaDbProxyObject::createObject();
  ASSERT_EQ(pZombie->dxfInFields(&zombie), eOk);
  EXPECT_EQ(pZombie->applicationClassId(), 535);
  EXPECT_EQ(pZombie->data().size(), 2u);
  ASSERT_EQ(pZombie->references().size(), 1u);
  EXPECT_EQ(pZombie->references()[0].id, target);
  EXPECT_EQ(p->dataBitSize(), 12);
  EXPECT_EQ(p->data().size(), 2u);
  ASSERT_EQ(p->references().size(), 1u);
  EXPECT_EQ(p->references()[0].id, target);
  // getGrData returns the bytes and sets n to their count. Starting from 0 makes sure the 8
  // checked below comes from the call.
  KaUInt32 n = 0;
  ASSERT_NE(KaDbEntityImpl::getImpl(p.get())->getGrData(n), nullptr);
  EXPECT_EQ(n, 8u);
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2018})
  {
    KaMemoryDxfFiler out;
    out.setVersion(version);
    p->dxfOutFields(&out);
    std::vector<int> codes;
    bool mine = false;
    for (const auto& g : out.groups)
    {
      mine = mine || (g.code == 100 && g.text == KaString(L"AcDbProxyEntity"));
      if (mine)
        codes.push_back(g.code);
    }
    // The wider code 160 holds a 64-bit integer, 92 a 32-bit one. R14 lies before 2010 and gets
    // 92, 2018 gets 160; the rest of the list is the same for both.
    const int sizeCode = version >= KaDb::kDHL_2010 ? 160 : 92;
    EXPECT_EQ(codes, (std::vector<int>{100, 90, 91, sizeCode, 310, 93, 310, 340, 94})) << version;
  }
  // The DWG file form needs a file's bit streams; the audit cuts a bit count beyond the data.
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2000);
  dwg.setFilerType(KaDb::kFileFiler);
  EXPECT_THROW(p->dwgOutFields(&dwg), KaError);
  // Two bytes hold 16 bits, so 17 is one too many. The setter refuses what reading lets through
  // for the audit to cut.
  EXPECT_EQ(p->setData(532, p->data(), 17, 0), eInvalidInput);
  EXPECT_EQ(p->setReferences({{331, target}}), eInvalidInput);
  m_pDb->addKaDbObject(p);
  KaMemoryDxfFiler bad;
  bad.setVersion(KaDb::kDHL_2018);
  bad.wrSubclassMarker(KaString(L"AcDbProxyEntity"));
  bad.wrInt32(93, 99);
  bad.wrBinaryChunk(310, data, 2);
  // Read into an object that already holds data. The new bytes replace the old: the audit cuts 99
  // bits to 16, the room in two bytes, where appended data would have left room for 32.
  ASSERT_EQ(p->dxfInFields(&bad), eOk);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(p->dataBitSize(), 16);
}
// A light of an older file gives its colour as a second 90; its setters refuse what makes no light,
// transformBy moves position and target, the audit repairs the type.
TEST_F(Solids, LightOlderColourSettersTransformAndAudit)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbLight"));
  // The first 90 is the version. The reader has to tell it from the second 90 below by its place,
  // as both share the code.
  dxf.wrInt32(90, 1);
  dxf.wrString(1, KaString(L"Spotlight1"));
  // No valid light type. Reading keeps it, and it is the one finding the audit reports before it
  // falls back to a point light.
  dxf.wrInt16(70, 9);
  dxf.wrBool(290, true);
  // As an unsigned number this is 0xC3000005: the top byte says the colour is given by index, the
  // low byte is the index.
  dxf.wrInt32(90, -1023410171); // by index, 5
  // Degrees in the file, radians in the object: 45 becomes pi / 4. The conversion rounds, hence
  // the comparison with a tolerance.
  dxf.wrAngle(50, 45.0, -1);
  KaDbLightPtr p = KaDbLight::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->lightColor().colorIndex(), 5);
  EXPECT_TRUE(kaNear(p->hotspotAngle(), std::numbers::pi / 4));
  m_pDb->addKaDbObject(p);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(p->lightType(), KaDbLight::kPoint);
  EXPECT_EQ(p->setLightType(4), eInvalidInput);
  EXPECT_EQ(p->setIntensity(-1.0), eInvalidInput);
  EXPECT_EQ(p->setConeAngles(1.0, 0.5), eInvalidInput);
  p->setPosition({1, 0, 0});
  p->setTargetLocation({1, 0, -1});
  // Position and target both shift by 2 in y, so the light keeps its direction; moving the
  // position alone would turn it.
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::translation(KaGeVector3d(0, 2, 0))), eOk);
  EXPECT_TRUE(kaNear(p->position(), KaGePoint3d(1, 2, 0)));
  EXPECT_TRUE(kaNear(p->targetLocation(), KaGePoint3d(1, 2, -1)));
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  // The box is taken from the position. Had the target at z = -1 been included, the lowest corner
  // would be (1, 2, -1).
  EXPECT_TRUE(kaNear(box.minPoint(), KaGePoint3d(1, 2, 0)));
}

// The association as drawings give it: one reference per tied point, each from its class name on.
TEST_F(Solids, DimAssocFragmentReadsAndWritesBackAsGiven)
{
  // The dimension is the 330 after the marker (the one before it is the owner).
  KaDbLinePtr pDimension = KaDbLine::createObject();
  const KaDbObjectId dimension = m_pDb->addKaDbObject(pDimension);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbDimAssoc"));
  dxf.wrObjectId(330, dimension);
  // 3 is binary 011, two tied points, matching the two references the loop writes.
  dxf.wrInt32(90, 3);
  dxf.wrInt16(70, 0);
  dxf.wrInt16(71, 0);
  // The groups of both references carry the same codes. Group 1, the class name, opens a new
  // reference, and the codes after it belong to that one until the next group 1.
  for (KaInt16 snap : {13, 1})
  {
    dxf.wrString(1, KaString(L"AcDbOsnapPointRef"));
    dxf.wrInt16(72, snap);
    dxf.wrInt16(73, 2);
    dxf.wrInt32(91, 0);
    dxf.wrDouble(40, 4.131293495034893, -1);
    dxf.wrPoint3d(10, KaGePoint3d(0, 0, 2e50), -1);
    dxf.wrInt16(75, 0);
  }
  KaDbDimAssocPtr p = KaDbDimAssoc::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  ASSERT_EQ(p->pointRefs().size(), 2u);
  EXPECT_EQ(p->pointRefs()[1].osnapType, 1);
  EXPECT_EQ(p->dimension(), dimension);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  std::vector<int> codes;
  for (const auto& g : out.groups)
    if (g.code != 100)
      codes.push_back(g.code);
  // Four groups for the association, then seven for each of two references, 18 in all; the
  // subclass markers were filtered out above.
  EXPECT_EQ(codes, (std::vector<int>{330, 90, 70, 71, 1, 72, 73, 91, 40, 10, 75, 1, 72, 73, 91, 40, 10, 75}));
  // 7 has three bits set but there are two references, so the mask and the list disagree.
  EXPECT_EQ(p->setPointRefs(7, p->pointRefs()), eInvalidInput);

  // DWG files count the references by the bits and hold no intersection: one given is left out, named.
  std::vector<KaDbDimAssoc::PointRef> refs = p->pointRefs();
  refs[1].hasIntersect = true;
  refs[1].intersectGsMarker = 4;
  ASSERT_EQ(p->setPointRefs(3, refs), eOk);
  m_pDb->addKaDbObject(p);
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    // Cleared on each pass, since a message left from the version before would satisfy the check
    // even if this save had logged nothing.
    m_host.lines.clear();
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    dwg.setFilerType(KaDb::kFileFiler);
    dwg.setDatabase(m_pDb);
    p->dwgOutFields(&dwg);
    EXPECT_TRUE(logged(L"DIMASSOC handle " + p->objectId().getHandle().ascii() + L": the intersection objects"));
    KaDbDimAssocPtr pBack = KaDbDimAssoc::createObject();
    // Writing leaves the position at the end of the bytes, so reading has to start over from the
    // front.
    dwg.rewind();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk) << version;
    // The reader must use up exactly what the writer produced. Bytes left over mean the two
    // disagree on some field, even where the values happen to compare equal.
    EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version;
    // Changes the expectation, not p, which keeps its intersection so that the next version has
    // one to leave out too. The marker goes back to 0 as well because the comparison covers it.
    refs[1].hasIntersect = false;
    refs[1].intersectGsMarker = 0;
    EXPECT_EQ(pBack->pointRefs(), refs) << version;
    EXPECT_EQ(pBack->dimension(), dimension) << version;
  }
}
// A mesh as drawings give it: the 90 groups of faces, edges and the count of overridden sub-entities
// told apart by their place; a mesh with overrides waits for them; setters and the audit refuse faces
// and edges that name vertices that are not there.
TEST_F(Solids, MeshListsByPlaceAndTheirChecks)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbSubDMesh"));
  dxf.wrInt16(71, 2);
  dxf.wrInt16(72, 0);
  dxf.wrInt32(91, 0);
  dxf.wrInt32(92, 3);
  for (const KaGePoint3d& v : {KaGePoint3d(0, 0, 0), KaGePoint3d(4, 0, 0), KaGePoint3d(0, 3, 2)})
    dxf.wrPoint3d(10, v, -1);
  // 93 counts list entries and not faces: one triangle takes 4, its vertex count and three
  // indices. 94 counts edges, so its 1 is followed by two indices. Mixing up the two ways of
  // counting would shift all the 90 groups after them.
  dxf.wrInt32(93, 4);
  for (KaInt32 i : {3, 0, 1, 2})
    dxf.wrInt32(90, i);
  dxf.wrInt32(94, 1);
  for (KaInt32 i : {0, 1})
    dxf.wrInt32(90, i);
  dxf.wrInt32(95, 1);
  dxf.wrDouble(140, 0.0, -1);
  // This last 90, after the creases, is the number of overridden sub-entities, not another index.
  dxf.wrInt32(90, 0);
  KaDbSubDMeshPtr p = KaDbSubDMesh::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->faceList(), (std::vector<KaInt32>{3, 0, 1, 2}));
  EXPECT_EQ(p->edgeList(), (std::vector<KaInt32>{0, 1}));
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // After the entity's own groups, the mesh's as given.
  ASSERT_GE(out.groups.size(), dxf.groups.size());
  // Counts back from the end, as the groups in front belong to the entity and the mesh's come
  // last. The size check above keeps this unsigned subtraction from wrapping.
  const std::size_t first = out.groups.size() - dxf.groups.size();
  EXPECT_EQ(out.groups[first].text, KaString(L"AcDbSubDMesh"));
  for (std::size_t i = 0; i < dxf.groups.size(); ++i)
    EXPECT_EQ(out.groups[first + i].code, dxf.groups[i].code) << i;
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  // The largest x, y and z come from different vertices, so the corner is not itself a vertex of
  // the mesh.
  EXPECT_TRUE(kaNear(box.maxPoint(), KaGePoint3d(4, 3, 2)));
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::translation(KaGeVector3d(1, 1, 1))), eOk);
  EXPECT_TRUE(kaNear(p->vertices()[1], KaGePoint3d(5, 1, 1)));

  // Three kinds of refusal: a face that names vertices 1 and 2 where there is just vertex 0, an
  // edge list of odd length that cannot form pairs, and two creases for a single edge.
  EXPECT_EQ(p->setMesh({{0, 0, 0}}, {3, 0, 1, 2}, {}, {}, 0), eInvalidInput);
  EXPECT_EQ(p->setMesh({{0, 0, 0}, {1, 0, 0}}, {}, {0}, {}, 0), eInvalidInput);
  EXPECT_EQ(p->setMesh({{0, 0, 0}, {1, 0, 0}}, {}, {0, 1}, {1.0, 2.0}, 0), eInvalidInput);

  KaMemoryDxfFiler overrides;
  overrides.setVersion(KaDb::kDHL_2018);
  overrides.wrSubclassMarker(KaString(L"AcDbSubDMesh"));
  // With zero creases announced, the next 90 stands in the place of the override count. The 1
  // there makes reading throw instead of dropping the overrides silently.
  overrides.wrInt32(95, 0);
  overrides.wrInt32(90, 1);
  KaDbSubDMeshPtr pWaits = KaDbSubDMesh::createObject();
  EXPECT_THROW(pWaits->dxfInFields(&overrides), KaError);

  KaMemoryDxfFiler bad;
  bad.setVersion(KaDb::kDHL_2018);
  bad.wrSubclassMarker(KaString(L"AcDbSubDMesh"));
  bad.wrInt32(92, 1);
  bad.wrPoint3d(10, KaGePoint3d(0, 0, 0), -1);
  bad.wrInt32(93, 4);
  // A triangle on vertices 0, 5 and 9 where one vertex exists. The audit reports the list once,
  // not per bad index, and empties it as a whole, since removing single indices would break the
  // counts in front of them.
  for (KaInt32 i : {3, 0, 5, 9})
    bad.wrInt32(90, i);
  KaDbSubDMeshPtr pBad = KaDbSubDMesh::createObject();
  ASSERT_EQ(pBad->dxfInFields(&bad), eOk);
  m_pDb->addKaDbObject(pBad);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pBad->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_TRUE(pBad->faceList().empty());
}
// A helix refuses what draws no helix; transformBy keeps the radius the start point's distance from the
// axis and a mirror changes its hand; the audit repairs a radius of zero.
TEST_F(Solids, HelixSettersTransformAndAudit)
{
  KaDbHelixPtr p = KaDbHelix::createObject();
  // Refused in turn: an axis vector of zero length, which gives no direction, a radius of zero,
  // and 3 as the constraint.
  EXPECT_EQ(p->setHelix({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1.0, 1.0, 1.0, true, 0), eInvalidInput);
  EXPECT_EQ(p->setHelix({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.0, 1.0, 1.0, true, 0), eInvalidInput);
  EXPECT_EQ(p->setHelix({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 1.0, 1.0, true, 3), eInvalidInput);
  ASSERT_EQ(p->setHelix({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 2.0, 0.5, true, 0), eOk);
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::scaling(2.0)), eOk);
  // Scaling by 2 doubles the lengths: radius 1 to 2, turn height 0.5 to 1.
  EXPECT_TRUE(kaNear(p->baseRadius(), 2.0));
  EXPECT_TRUE(kaNear(p->turnHeight(), 1.0));
  KaGeMatrix3d mirror;
  // Changes one entry of a default matrix, which has to be the identity for this to map x to -x.
  // The determinant is then negative, and that is what turns a right-handed helix into a
  // left-handed one.
  mirror(0, 0) = -1.0; // through the YZ plane
  ASSERT_EQ(p->transformBy(mirror), eOk);
  EXPECT_FALSE(p->isRightHanded());

  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  // The helix builds on a spline, so the spline's section comes first, empty here, and the groups
  // 12 and 40 belong to the helix section after it.
  dxf.wrSubclassMarker(KaString(L"AcDbSpline"));
  dxf.wrSubclassMarker(KaString(L"AcDbHelix"));
  dxf.wrVector3d(12, KaGeVector3d(0, 0, 3), -1);
  dxf.wrDouble(40, 0.0, -1);
  KaDbHelixPtr pRead = KaDbHelix::createObject();
  ASSERT_EQ(pRead->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(kaNear(pRead->axisVector(), KaGeVector3d(0, 0, 3)));
  m_pDb->addKaDbObject(pRead);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pRead->audit(&audit);
  // At least one, as the zero radius is the finding this test is about and the nearly empty
  // fragment may give rise to others.
  EXPECT_GE(audit.numErrors(), 1);
  EXPECT_EQ(pRead->baseRadius(), 1.0);
}
// A detail view style as drawings give it, with the colours of newer files and without them: read in
// file order and written back group for group; groups in another order leave it to be carried.
TEST_F(Solids, DetailViewStyleKeepsItsFileOrder)
{
  for (bool colours : {true, false})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbModelDocViewStyle"));
    dxf.wrInt16(70, 0);
    dxf.wrString(3, KaString(L"Imperial24"));
    dxf.wrBool(290, false);
    dxf.wrSubclassMarker(KaString(L"AcDbDetailViewStyle"));
    const KaDbViewStyleLayout& layout = KaDbDetailViewStyle::layout();
    // The fragment is generated from the layout itself, so its order is right by construction and
    // a field added to the layout is covered without a change here, provided the switch writes its
    // code with a suitable type.
    for (std::size_t i = 0; i < layout.count(); ++i)
    {
      const int code = layout.field(i).code;
      if (code == 62 && !colours)
        continue;
      switch (code)
      {
      // The value depends on the position, 0.24 times i, so two reals that changed places would
      // show in the comparison below.
      case 40: dxf.wrDouble(code, 0.24 * double(i), -1); break;
      case 90: dxf.wrInt32(code, static_cast<KaInt32>(i)); break;
      case 280: dxf.wrInt8(code, 3); break;
      case 300: dxf.wrString(code, KaString(L"%<\\AcVar ViewType>%")); break;
      case 340: dxf.wrObjectId(code, KaDbObjectId()); break;
      default: dxf.wrInt16(code, static_cast<KaInt16>(i)); break;
      }
    }
    KaDbDetailViewStylePtr p = KaDbDetailViewStyle::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk) << colours;
    EXPECT_EQ(p->description(), KaString(L"Imperial24"));
    KaMemoryDxfFiler out;
    out.setVersion(KaDb::kDHL_2018);
    p->dxfOutFields(&out);
    ASSERT_GE(out.groups.size(), dxf.groups.size());
    const std::size_t first = out.groups.size() - dxf.groups.size();
    for (std::size_t i = 0; i < dxf.groups.size(); ++i)
    {
      EXPECT_EQ(out.groups[first + i].code, dxf.groups[i].code) << i;
      // Exact equality is intended: the number is stored and handed back without arithmetic.
      EXPECT_EQ(out.groups[first + i].real, dxf.groups[i].real) << i;
      EXPECT_EQ(out.groups[first + i].text, dxf.groups[i].text) << i;
    }
  }
  KaMemoryDxfFiler shuffled;
  shuffled.setVersion(KaDb::kDHL_2018);
  shuffled.wrSubclassMarker(KaString(L"AcDbModelDocViewStyle"));
  shuffled.wrInt16(70, 0);
  shuffled.wrString(3, KaString(L"x"));
  shuffled.wrBool(290, false);
  shuffled.wrSubclassMarker(KaString(L"AcDbDetailViewStyle"));
  // A 40 straight after the marker does not fit the order of the layout. Reading throws rather
  // than filling fields by guesswork.
  shuffled.wrDouble(40, 1.0, -1);
  KaDbDetailViewStylePtr p = KaDbDetailViewStyle::createObject();
  EXPECT_THROW(p->dxfInFields(&shuffled), KaError);
  KaMemoryDxfFiler cut;
  cut.setVersion(KaDb::kDHL_2018);
  cut.wrSubclassMarker(KaString(L"AcDbModelDocViewStyle"));
  cut.wrInt16(70, 0);
  // This one ends inside the common section, before any detail groups, and is reported by a status
  // instead of an exception. Code that reads styles has to handle both ways.
  EXPECT_EQ(KaDbDetailViewStyle::createObject()->dxfInFields(&cut), eNotImplementedYet);
}
// Render settings are kinds of "AcDbRenderSettings" (the plot settings know them by that name) and keep
// their description (the second text of their common section, after the name); view styles likewise.
TEST_F(Solids, RenderSettingsAndViewStylesShareTheirKind)
{
  KaDbMentalRayRenderSettingsPtr pSettings = KaDbMentalRayRenderSettings::createObject();
  // ASSERT, because the name of this descriptor is read through the pointer below.
  ASSERT_NE(KaDbRenderSettings::desc(), nullptr);
  EXPECT_TRUE(pSettings->isKindOf(KaDbRenderSettings::desc()));
  EXPECT_EQ(KaDbRenderSettings::desc()->name(), KaString(L"AcDbRenderSettings"));
  pSettings->setDescription(L"Draft");
  EXPECT_EQ(pSettings->description(), KaString(L"Draft"));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  pSettings->dxfOutFields(&dxf);
  int texts = 0;
  for (const auto& g : dxf.groups)
    if (g.code == 1 && ++texts == 3)
      EXPECT_EQ(g.text, KaString(L"Draft"));
  EXPECT_TRUE(KaDbRapidRTRenderSettings::createObject()->isKindOf(KaDbRenderSettings::desc()));
  EXPECT_TRUE(KaDbSectionViewStyle::createObject()->isKindOf(KaDbModelDocViewStyle::desc()));
  // ownLayout is asked of an object, layout of the class; both must describe the same number of
  // fields for shared code to walk a detail view style correctly.
  EXPECT_EQ(KaDbDetailViewStyle::createObject()->ownLayout().count(), KaDbDetailViewStyle::layout().count());
}
} // namespace
