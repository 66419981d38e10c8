/*
 * Puts five classes through one table of round-trip cases and then tests what is particular to
 * each of them. A row of kRows has a name, a function that makes a filled object and one that
 * compares two objects; kaExpectRoundTrip takes the rows one by one. The other tests build objects
 * through setters, or through hand-written DXF groups where a value out of range is wanted.
 * Objects whose handles, log lines or audit matter are first added to m_pDb. As with MTEXT,
 * decomposeForSave has to come before saveAsClass or an R12 write.
 */
#include "KaDbAuditInfo.h"
#include "KaDbFcf.h"
#include "KaDbGroup.h"
#include "KaDbLeader.h"
#include "KaDbLine.h"
#include "KaDbMline.h"
#include "KaDbMlineStyle.h"
#include "KaDbText.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <functional>
#include <numbers>
#include <vector>

// TOLERANCE, LEADER, MLINE, MLINESTYLE and GROUP: every field through every version's DXF and DWG form
// (both filer kinds), a hand-worked DXF fragment each, audit findings and repairs, transformBy, extents
// and the R12 forms.
namespace
{
class TextOthers : public KaEntityClassDbTest
{
protected:
  // Passes on to the base class and adds nothing; the call has to stay if something is added.
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
  }
};

// A unit vector off all three axes, so that a component lost or swapped on the way changes the
// result.
const KaGeVector3d kTilted = KaGeVector3d(0.3, -0.4, 0.866).normal();

using Row = KaClassRow;

// The cast is not checked, so both objects handed to a comparer have to be of the class its row
// makes.
template <class T>
const T* as(const KaDbObject* p)
{
  return static_cast<const T*>(p);
}

// Makes a vertex for a multiline of exactly two lines, so the caller has to set setNumLines(2).
// The lines lie at offset and -offset along the miter, which is the y axis: with 0.5 at (4, 0, 0)
// they pass through (4, 0.5, 0) and (4, -0.5, 0). The first line has no fill parameters and the
// second has one, which covers an empty list beside a filled one.
KaDbMline::Vertex vertex(const KaGePoint3d& at, double offset)
{
  KaDbMline::Vertex v;
  v.position = at;
  v.direction = KaGeVector3d(1, 0, 0);
  v.miter = KaGeVector3d(0, 1, 0);
  v.params = {{offset, 0.0}, {-offset, 0.25}};
  v.fillParams = {{}, {1.5}};
  return v;
}

// The makers use EXPECT because they return a value, which ASSERT does not allow. A failed setter
// is therefore reported, and the object still goes on to the round trip.
const Row kRows[] = {
    {"TOLERANCE",
     [] {
       KaDbFcfPtr p = KaDbFcf::createObject();
       p->setLocation({9.5, 2.0, -1.0});
       p->setText(L"{\\Fgdt;r}%%v1%%v2");
       EXPECT_EQ(p->setNormal(kTilted), eOk);
       // The cross product with the z axis is at a right angle to the normal, so the direction
       // lies in the plane of the frame.
       EXPECT_EQ(p->setDirection(KaGeVector3d(0, 0, 1).crossProduct(kTilted)), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbFcf>(a), *y = as<KaDbFcf>(b);
       return kaNear(x->location(), y->location()) && x->text() == y->text() && kaNear(x->normal(), y->normal()) &&
              kaNear(x->direction(), y->direction());
     }},
    {"LEADER",
     [] {
       KaDbLeaderPtr p = KaDbLeader::createObject();
       p->appendVertex({0, 0, 0});
       p->appendVertex({5, 5, 0});
       p->appendVertex({8, 5, 1});
       p->disableArrowHead();
       p->setToSplineLeader();
       EXPECT_EQ(p->setNormal(kTilted), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbLeader>(a), *y = as<KaDbLeader>(b);
       // The counts are compared first, so that vertexAt(i) is not asked of y beyond its last
       // vertex.
       if (x->numVertices() != y->numVertices())
         return false;
       for (int i = 0; i < x->numVertices(); ++i)
         if (!kaNear(x->vertexAt(i), y->vertexAt(i)))
           return false;
       return x->hasArrowHead() == y->hasArrowHead() && x->isSplined() == y->isSplined() &&
              kaNear(x->normal(), y->normal()) && x->annoType() == y->annoType();
     }},
    {"MLINE",
     [] {
       KaDbMlinePtr p = KaDbMline::createObject();
       p->setNumLines(2);
       p->appendVertex(vertex({1, 2, 0}, 0.5));
       // Its offset differs from that of the first vertex, so parameters given to the wrong vertex
       // are noticed.
       p->appendVertex(vertex({6, 2, 0}, 0.75));
       EXPECT_EQ(p->setScale(20.0), eOk);
       EXPECT_EQ(p->setJustification(KaDbMline::kBottom), eOk);
       // Adds the closed bit to the flags already there instead of replacing them.
       p->setFlags(p->flags() | KaDbMline::kClosed);
       EXPECT_EQ(p->setNormal(kTilted), eOk);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbMline>(a), *y = as<KaDbMline>(b);
       if (x->numVertices() != y->numVertices() || x->numLines() != y->numLines())
         return false;
       for (int i = 0; i < x->numVertices(); ++i)
       {
         const KaDbMline::Vertex v = x->vertexAt(i), w = y->vertexAt(i);
         // The parameter lists are compared exactly. Values such as 0.75 and 0.25 have exact
         // binary forms, so they need no tolerance.
         if (!kaNear(v.position, w.position) || !kaNear(v.miter, w.miter) || v.params != w.params ||
             v.fillParams != w.fillParams)
           return false;
       }
       return kaNear(x->scale(), y->scale()) && x->justification() == y->justification() &&
              x->closedMline() == y->closedMline() && kaNear(x->normal(), y->normal()) &&
              kaNear(x->basePoint(), y->basePoint());
     }},
    {"MLINESTYLE",
     [] {
       KaDbMlineStylePtr p = KaDbMlineStyle::createObject();
       EXPECT_EQ(p->setName(L"Walls"), eOk);
       p->setDescription(L"two and a fill");
       p->setFlags(KaDbMlineStyle::kFillOn | KaDbMlineStyle::kStartRoundCap);
       KaCmColor fill;
       fill.setColorIndex(3);
       p->setFillColor(fill);
       // The setters take radians, so this is 45 degrees, while the DXF groups 51 and 52 in the
       // fragment test below hold degrees.
       EXPECT_EQ(p->setStartAngle(std::numbers::pi / 4), eOk);
       EXPECT_EQ(p->setEndAngle(std::numbers::pi / 3), eOk);
       KaCmColor red;
       red.setColorIndex(1);
       EXPECT_EQ(p->addElement(-0.25, red, KaDbObjectId()), 0);
       // Index 0 is returned a second time: 1.5 goes in ahead of -0.25, since the elements are
       // held by falling offset and not in the order they were added.
       EXPECT_EQ(p->addElement(1.5, KaCmColor(), KaDbObjectId()), 0);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbMlineStyle>(a), *y = as<KaDbMlineStyle>(b);
       if (x->numElements() != y->numElements())
         return false;
       for (int i = 0; i < x->numElements(); ++i)
       {
         double o1 = 0, o2 = 0;
         KaCmColor c1, c2;
         KaDbObjectId l1, l2;
         // The call hands out offset, colour and linetype together, so a variable is needed for
         // each; the offset and the colour index are what is compared.
         x->getElementAt(i, o1, c1, l1);
         y->getElementAt(i, o2, c2, l2);
         if (!kaNear(o1, o2) || c1.colorIndex() != c2.colorIndex())
           return false;
       }
       return x->name() == y->name() && x->description() == y->description() && x->flags() == y->flags() &&
              x->fillColor().colorIndex() == y->fillColor().colorIndex() &&
              kaNear(x->startAngle(), y->startAngle()) && kaNear(x->endAngle(), y->endAngle());
     }},
    {"GROUP",
     [] {
       // The group has no members here, so its id list has to come back empty. Members need a
       // database and have a test of their own below.
       KaDbGroupPtr p = KaDbGroup::createObject();
       p->setDescription(L"doors");
       p->setSelectable(false);
       p->setAnonymous(true);
       return KaDbObjectPtr(p);
     },
     [](const KaDbObject* a, const KaDbObject* b) {
       const auto *x = as<KaDbGroup>(a), *y = as<KaDbGroup>(b);
       return x->description() == y->description() && x->isSelectable() == y->isSelectable() &&
              x->isAnonymous() == y->isAnonymous() && x->allEntityIds() == y->allEntityIds();
     }},
};

TEST_F(TextOthers, RoundTripInEveryVersionAndBothForms)
{
  for (const Row& row : kRows)
    kaExpectRoundTrip(row);
}

// The multiline style as drawings give it: the fill colour before the lines, each line's colour after
// its offset; written back group for group.
TEST_F(TextOthers, MlineStyleFragmentReadsAndWritesBackAsGiven)
{
  // The fragment has eight groups up to the line count and then three for each of the two lines.
  // Group 62 occurs in both parts, so only its place tells the fill colour from the colour of a
  // line.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2000);
  dxf.wrSubclassMarker(KaString(L"AcDbMlineStyle"));
  dxf.wrString(2, KaString(L"STANDARD"));
  dxf.wrInt16(70, 0);
  // The description is empty but has its group all the same, and the write-back has to include it
  // too.
  dxf.wrString(3, KaString());
  dxf.wrInt16(62, 256);
  dxf.wrAngle(51, 90.0, -1);
  dxf.wrAngle(52, 90.0, -1);
  dxf.wrInt16(71, 2);
  // The offsets are given in falling order, the order in which the style holds its elements, so
  // they can be written back in the same sequence.
  for (double offset : {0.5, -0.5})
  {
    dxf.wrDouble(49, offset, -1);
    dxf.wrInt16(62, 256);
    dxf.wrName(6, KaString(L"BYLAYER"));
  }
  KaDbMlineStylePtr p = KaDbMlineStyle::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->name(), KaString(L"STANDARD"));
  ASSERT_EQ(p->numElements(), 2);
  // The style is in no database here, yet the name read from group 6 can still be asked for.
  EXPECT_EQ(p->elementLinetypeName(1), KaString(L"BYLAYER"));
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2000);
  p->dxfOutFields(&out);
  // ASSERT and not EXPECT, because the loop below uses one index for both lists. It compares the
  // codes and their order, not the values.
  ASSERT_EQ(out.groups.size(), dxf.groups.size());
  for (std::size_t i = 0; i < out.groups.size(); ++i)
    EXPECT_EQ(out.groups[i].code, dxf.groups[i].code) << i;

  KaDbMlineStylePtr pStandard = KaDbMlineStyle::createObject();
  pStandard->initMlineStyle();
  EXPECT_EQ(pStandard->name(), KaString(L"Standard"));
  EXPECT_EQ(pStandard->numElements(), 2);
}

// Members in order; an erased member is not written to a file, and named.
TEST_F(TextOthers, GroupLeavesOutErasedMembersWithALine)
{
  std::vector<KaDbObjectId> ids;
  for (int i = 0; i < 3; ++i)
  {
    KaDbLinePtr pLine = KaDbLine::createObject();
    ids.push_back(m_pDb->addKaDbObject(pLine));
  }
  KaDbGroupPtr pGroup = KaDbGroup::createObject();
  m_pDb->addKaDbObject(pGroup);
  for (const KaDbObjectId& id : ids)
    ASSERT_EQ(pGroup->append(id), eOk);
  // An entity that is already a member is refused, and the group keeps its three members.
  EXPECT_EQ(pGroup->append(ids[0]), eInvalidInput);
  {
    // The inner block lets go of the pointer opened for writing before the group is written.
    KaDbObjectPtr pErased = ids[1].openObject(KaDb::kForWrite);
    ASSERT_EQ(pErased->erase(), eOk);
  }
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setDatabase(m_pDb);
  // Leaving out erased members is a rule of the file form, so the filer is set to be a file.
  dxf.setFilerType(KaDb::kFileFiler);
  pGroup->dxfOutFields(&dxf);
  std::vector<KaDbObjectId> written;
  // Group 340 carries one member each, so the list shows both which members were written and their
  // order.
  for (const auto& g : dxf.groups)
    if (g.code == 340)
      written.push_back(g.id);
  EXPECT_EQ(written, (std::vector<KaDbObjectId>{ids[0], ids[2]}));
  EXPECT_TRUE(logged(L"GROUP handle " + pGroup->objectId().getHandle().ascii() + L": member handle " +
                     ids[1].getHandle().ascii() + L" left out, it is erased"));

  // The audit removes it from the group.
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pGroup->audit(&audit);
  // The one finding shows that the write only skipped the erased member and left it in the group.
  // The audit is what takes it out, from three members down to two.
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(pGroup->numEntities(), 2);
}

// The projected end point is in the files of R14 to 2007 only: from 2010 the annotation's height follows
// the block offset (a file's leader was read three numbers off and left out). Copies keep it.
TEST_F(TextOthers, LeaderEndPointOnlyInTheFilesThatHoldIt)
{
  KaDbLeaderPtr p = KaDbLeader::createObject();
  p->appendVertex({0, 0, 0});
  p->appendVertex({4, 3, 0});
  // The leader has two vertices, so 2 means its vertices alone and 3 means the end point as well.
  // The rows stand on both sides of each change, R13 against R14 and 2007 against 2010, and the
  // last two differ only in the kind of filer.
  const struct
  {
    KaDb::DwgVersion version;
    KaDb::FilerType type;
    int points;
  } rows[] = {{KaDb::kDHL_R13, KaDb::kFileFiler, 2},  {KaDb::kDHL_R14, KaDb::kFileFiler, 3},
              {KaDb::kDHL_2007, KaDb::kFileFiler, 3}, {KaDb::kDHL_2010, KaDb::kFileFiler, 2},
              {KaDb::kDHL_2018, KaDb::kFileFiler, 2}, {KaDb::kDHL_2018, KaDb::kCopyFiler, 3}};
  for (const auto& row : rows)
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(row.version);
    dwg.setFilerType(row.type);
    p->dwgOutFields(&dwg);
    // The filer logs the name of each write call, so the points can be counted without decoding
    // the bytes.
    EXPECT_EQ(std::count(dwg.log.begin(), dwg.log.end(), std::string("wrPoint3d")), row.points) << row.version;
  }
}

// R12: a leader becomes a 3D polyline through its vertices, named; tolerances and multilines have no
// R12 form (the writer leaves them out by their DXF type).
TEST_F(TextOthers, LeaderR12FormIsAPolyline)
{
  KaDbLeaderPtr p = KaDbLeader::createObject();
  p->appendVertex({0, 0, 0});
  p->appendVertex({4, 3, 0});
  m_pDb->addKaDbObject(p);
  KaDbObjectId replacement;
  bool exchange = true;
  p->decomposeForSave(KaDb::kDHL_R12, replacement, exchange);
  EXPECT_EQ(p->saveAsClass(p->isA())->dxfName(), KaString(L"POLYLINE"));
  EXPECT_TRUE(logged(L"written as a POLYLINE through its 2 vertices, its arrowhead left out, DXF AC1009"));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R12);
  p->dxfOutFields_R12(&dxf);
  std::vector<KaString> heads;
  for (const auto& g : dxf.groups)
    if (g.code == 0)
      heads.push_back(g.text);
  // The list starts with VERTEX and not with POLYLINE, because the head of the first entity does
  // not come from this call. SEQEND closes the run of vertices.
  EXPECT_EQ(heads, (std::vector<KaString>{L"VERTEX", L"VERTEX", L"SEQEND"}));
  p->decomposeForSave(KaDb::kDHL_2000, replacement, exchange);
  // The save for 2000 takes back the polyline chosen for R12, so the leader is written as its own
  // class again.
  EXPECT_EQ(p->saveAsClass(p->isA()), p->isA());
  // A tolerance keeps its own class, with no replacement to choose.
  EXPECT_EQ(KaDbFcf::createObject()->saveAsClass(KaDbFcf::desc()), KaDbFcf::desc());
}

// R12: a multiline becomes one 3D polyline a line of its style, through the line's points at the vertices.
TEST_F(TextOthers, MlineR12FormIsAPolylineALine)
{
  KaDbMlinePtr p = KaDbMline::createObject();
  p->setNumLines(2);
  p->appendVertex(vertex({0, 0, 0}, 0.5));
  p->appendVertex(vertex({4, 0, 0}, 0.5));
  m_pDb->addKaDbObject(p);
  KaDbObjectId replacement;
  bool exchange = true;
  p->decomposeForSave(KaDb::kDHL_R12, replacement, exchange);
  EXPECT_EQ(p->saveAsClass(p->isA())->dxfName(), KaString(L"POLYLINE"));
  EXPECT_TRUE(logged(L"written as 2 POLYLINE entities, one a line of its style"));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R12);
  p->dxfOutFields_R12(&dxf);
  std::vector<KaString> heads;
  std::vector<KaGePoint3d> points;
  for (const auto& g : dxf.groups)
  {
    if (g.code == 0)
      heads.push_back(g.text);
    // Only a group 10 under a VERTEX head is a point of a line; a POLYLINE has a group 10 of its
    // own that must not be counted. The test for an empty list comes first, because the groups of
    // the first POLYLINE arrive before any head and back() needs an element.
    if (g.code == 10 && !heads.empty() && heads.back() == KaString(L"VERTEX"))
      points.push_back(g.point);
  }
  // The second POLYLINE head is in the list because the multiline has to start that entity itself.
  EXPECT_EQ(heads, (std::vector<KaString>{L"VERTEX", L"VERTEX", L"SEQEND", L"POLYLINE", L"VERTEX", L"VERTEX", L"SEQEND"}));
  ASSERT_EQ(points.size(), 4u);
  // Two lines through two vertices give four points, line by line. The first is (0, 0, 0) moved
  // 0.5 along the miter, and the last is (4, 0, 0) moved by the second line's -0.5.
  EXPECT_TRUE(kaNear(points[0], {0, 0.5, 0}));
  EXPECT_TRUE(kaNear(points[3], {4, -0.5, 0}));
}

TEST_F(TextOthers, AuditFindsAndRepairsOwnFields)
{
  // Each maker reads its object from DXF, since a read accepts the value out of range and returns
  // eOk. The name only labels a failure.
  struct Case
  {
    const char* name;
    std::function<KaDbObjectPtr()> make;
  } cases[] = {
      {"LEADER annotation type",
       [] {
         KaMemoryDxfFiler dxf;
         dxf.setVersion(KaDb::kDHL_2018);
         dxf.wrSubclassMarker(KaString(L"AcDbLeader"));
         dxf.wrInt16(73, 9);
         // The two vertices announced here do follow, so the annotation type is the one thing
         // wrong with this leader.
         dxf.wrInt16(76, 2);
         dxf.wrPoint3d(10, KaGePoint3d(0, 0, 0), -1);
         dxf.wrPoint3d(10, KaGePoint3d(1, 0, 0), -1);
         KaDbLeaderPtr p = KaDbLeader::createObject();
         EXPECT_EQ(p->dxfInFields(&dxf), eOk);
         return KaDbObjectPtr(p);
       }},
      {"TOLERANCE direction",
       [] {
         KaMemoryDxfFiler dxf;
         dxf.setVersion(KaDb::kDHL_2018);
         dxf.wrSubclassMarker(KaString(L"AcDbFcf"));
         // This direction runs along z, the normal of a new frame, and so cannot lie in the plane
         // of the frame.
         dxf.wrVector3d(11, KaGeVector3d(0, 0, 2), -1);
         KaDbFcfPtr p = KaDbFcf::createObject();
         EXPECT_EQ(p->dxfInFields(&dxf), eOk);
         return KaDbObjectPtr(p);
       }},
      {"MLINE justification",
       [] {
         KaMemoryDxfFiler dxf;
         dxf.setVersion(KaDb::kDHL_2018);
         dxf.wrSubclassMarker(KaString(L"AcDbMline"));
         dxf.wrInt16(70, 7);
         KaDbMlinePtr p = KaDbMline::createObject();
         EXPECT_EQ(p->dxfInFields(&dxf), eOk);
         return KaDbObjectPtr(p);
       }},
      {"MLINESTYLE start angle",
       [] {
         KaMemoryDxfFiler dxf;
         dxf.setVersion(KaDb::kDHL_2018);
         dxf.wrSubclassMarker(KaString(L"AcDbMlineStyle"));
         dxf.wrString(2, KaString(L"X"));
         dxf.wrAngle(51, 200.0, -1);
         KaDbMlineStylePtr p = KaDbMlineStyle::createObject();
         EXPECT_EQ(p->dxfInFields(&dxf), eOk);
         return KaDbObjectPtr(p);
       }},
  };
  for (const Case& c : cases)
  {
    KaDbObjectPtr p = c.make();
    m_pDb->addKaDbObject(p);
    kaExpectAuditFixesOne(p.get(), c.name);
  }
}

// A text's width factor and oblique angle: one out of range is reported, and stored repaired only when fixing;
// one in range is left as it was.
TEST_F(TextOthers, TextAuditRepairsWidthFactorAndObliqueOnlyWhenFixing)
{
  struct Case
  {
    const char* name;
    double factor, obliqueDegrees;
    int findings;
    double fixedFactor, fixedObliqueDegrees;
  };
  // A factor out of range goes back to 1.0 and an oblique angle out of range to 0. The 10 degrees
  // of the first row and the 0.5 of the third stay, so a repair touches only the field that was
  // wrong. The last row has values away from the defaults that have to survive unchanged.
  const Case cases[] = {
      {"width factor 0", 0.0, 10.0, 1, 1.0, 10.0},
      {"width factor 200", 200.0, 0.0, 1, 1.0, 0.0},
      {"oblique 89", 0.5, 89.0, 1, 0.5, 0.0},
      {"both sound", 2.0, -30.0, 0, 2.0, -30.0},
  };
  for (const Case& c : cases)
    for (bool fix : {false, true})
    {
      // Each run reads a text of its own, because a run that fixes would leave nothing for another
      // one to find.
      KaMemoryDxfFiler dxf;
      dxf.setVersion(KaDb::kDHL_2018);
      dxf.wrSubclassMarker(KaString(L"AcDbText"));
      dxf.wrPoint3d(10, KaGePoint3d(0, 0, 0), -1);
      dxf.wrDouble(40, 1.0, -1);
      dxf.wrString(1, KaString(L"x"));
      dxf.wrDouble(41, c.factor, -1);
      dxf.wrAngle(51, c.obliqueDegrees, -1);
      KaDbTextPtr p = KaDbText::createObject();
      ASSERT_EQ(p->dxfInFields(&dxf), eOk) << c.name;
      m_pDb->addKaDbObject(p);
      KaDbAuditInfo audit;
      audit.setFixErrors(fix);
      p->audit(&audit);
      // The number of findings is the same with and without fixing; only the stored values differ
      // between the two runs.
      EXPECT_EQ(audit.numErrors(), c.findings) << c.name;
      // The factor is stored as it was read and can be compared exactly. The angle went from
      // degrees to radians and is turned back here, so it gets a tolerance.
      EXPECT_EQ(p->widthFactor(), fix ? c.fixedFactor : c.factor) << c.name << fix;
      EXPECT_TRUE(kaNear(p->oblique() * 180.0 / std::numbers::pi, fix ? c.fixedObliqueDegrees : c.obliqueDegrees))
          << c.name << fix;
    }
}

TEST_F(TextOthers, TransformByAndExtents)
{
  // A quarter turn takes (x, y) to (-y, x): the leader's vertex (3, 2) goes to (-2, 3), and the
  // frame's location (2, 0) to (0, 2).
  const KaGeMatrix3d turn = KaGeMatrix3d::rotation(std::numbers::pi / 2, {0, 0, 1});

  KaDbLeaderPtr pLeader = KaDbLeader::createObject();
  pLeader->appendVertex({1, 0, 0});
  pLeader->appendVertex({3, 2, 0});
  KaGeExtents3d box;
  ASSERT_EQ(pLeader->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {1, 0, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {3, 2, 0}));
  ASSERT_EQ(pLeader->transformBy(turn), eOk);
  EXPECT_TRUE(kaNear(pLeader->vertexAt(1), {-2, 3, 0}));
  EXPECT_TRUE(kaNear(pLeader->horizontalDirection(), {0, 1, 0}));

  KaDbFcfPtr pFcf = KaDbFcf::createObject();
  pFcf->setLocation({2, 0, 0});
  ASSERT_EQ(pFcf->transformBy(turn), eOk);
  EXPECT_TRUE(kaNear(pFcf->location(), {0, 2, 0}));
  EXPECT_TRUE(kaNear(pFcf->direction(), {0, 1, 0}));
  // A mirror keeps the frame upright and read from left to right.
  KaGeMatrix3d mirror;
  mirror(1, 1) = -1.0;
  // The frame is already turned, with its direction at (0, 1, 0). A plain mirror in y would give
  // (0, -1, 0) and text that reads backwards, so only the location follows the mirror, from (0, 2)
  // to (0, -2).
  ASSERT_EQ(pFcf->transformBy(mirror), eOk);
  EXPECT_TRUE(kaNear(pFcf->location(), {0, -2, 0}));
  EXPECT_TRUE(kaNear(pFcf->direction(), {0, 1, 0}));
  EXPECT_TRUE(kaNear(pFcf->normal(), {0, 0, 1}));

  KaDbMlinePtr pMline = KaDbMline::createObject();
  pMline->setNumLines(2);
  pMline->appendVertex(vertex({0, 0, 0}, 0.5));
  pMline->appendVertex(vertex({4, 0, 0}, 0.5));
  // The extents take in the offsets of the lines, which gives y from -0.5 to 0.5 although both
  // vertices lie at y = 0. The box still holds the leader's extents, so the call has to replace
  // them.
  ASSERT_EQ(pMline->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, -0.5, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {4, 0.5, 0}));
  ASSERT_EQ(pMline->transformBy(KaGeMatrix3d::scaling(2.0)), eOk);
  EXPECT_TRUE(kaNear(pMline->vertexAt(1).position, {8, 0, 0}));
  // The parameters are distances and scale with the entity: 0.5 becomes 1.0. If they stayed, the
  // lines would move closer together in proportion to the length.
  EXPECT_TRUE(kaNear(pMline->vertexAt(1).params[0][0], 1.0));
  KaGeMatrix3d squash;
  // Stretches x by 2 and leaves y and z, so no single factor fits the scale and the offsets, and
  // the multiline refuses it.
  squash(0, 0) = 2.0;
  EXPECT_EQ(pMline->transformBy(squash), eInvalidInput);
}
} // namespace
