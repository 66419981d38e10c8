/*
 * Tests the polyline entities, their vertices and face records with in-memory DWG and DXF filers
 * and, where ownership, audit or undo matters, the fixture's database. Two tables carry much of
 * the work: kRows pairs a factory with a comparison for each kind of entity, and lightRows lists
 * mixes of vertex values for the light polyline. The usual path writes a source object, reads the
 * buffer into a fresh object of the same class and compares the two. The other tests feed in
 * hand-made groups or spoiled values and compare findings, boxes, owned lists and save classes
 * with numbers worked out beforehand.
 */
#include "KaDb2dPolyline.h"
#include "KaDb2dVertex.h"
#include "KaDb3dPolyline.h"
#include "KaDb3dPolylineImpl.h"
#include "KaDb3dPolylineVertex.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbFaceRecord.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbPolygonMesh.h"
#include "KaDbPolygonMeshVertex.h"
#include "KaDbPolyline.h"
#include "KaDbPolylineImpl.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaResBuf.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaRxObjectImpl.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

// The polyline classes: fields through every version and form, the R12 form of the light polyline,
// audit findings and repairs, the move and the box of a few cases worked out by hand, and the owned
// list of vertices with its SEQEND.
namespace
{
constexpr double kPi = std::numbers::pi;
// Leans off all three axes, so a lost or swapped component shows. The squares add up to 0.999956,
// which is close to unit length but not exact, hence the call to normal().
const KaGeVector3d kTilted = KaGeVector3d(0.3, -0.4, 0.866).normal();

// At least one field that same compares must be off its default in what make returns, as the round
// trip first checks that a fresh object differs.
struct Row
{
  const char* name;
  std::function<KaDbEntityPtr()> make; // fields off their defaults
  // Takes the source first and the object read back second. Some rows test a fixed value on the
  // second alone, so the order matters.
  std::function<bool(const KaDbEntity*, const KaDbEntity*)> same;
  bool r12 = true; // has an R12 form of its own groups
};

// A plain static_cast without a class check. It holds because both entities of a comparison come
// from one row: one from make, the other created from the class of the first.
template <class T>
const T* as(const KaDbEntity* p)
{
  return static_cast<const T*>(p);
}

// Other tests count on these numbers: VertexIdentifiersFrom2010 expects identifier 9 at index 2,
// and the R12 test expects three vertices, the bulges 0.5 and -1.0, and the closed and linetype
// generation flags.
KaDbPolylinePtr lightPolyline()
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  p->addVertexAt(0, {0, 0}, 0.5, 0.1, 0.2, 7);
  p->addVertexAt(1, {4, 0}, 0.0, 0.3, 0.3, 8);
  p->addVertexAt(2, {4, 3}, -1.0, 0.0, 0.4, 9);
  p->setClosed(true);
  p->setPlinegen(true);
  p->setElevation(2.5);
  p->setThickness(-1.5);
  p->setNormal(kTilted);
  return p;
}

// The vertex counts are compared before the loop, so an index that is valid for x is valid for y
// too. With ids false the vertex identifiers are left out, since versions before 2010 do not file
// them.
bool sameLight(const KaDbEntity* a, const KaDbEntity* b, bool ids)
{
  const auto *x = as<KaDbPolyline>(a), *y = as<KaDbPolyline>(b);
  bool same = x->numVerts() == y->numVerts() && x->isClosed() == y->isClosed() && x->hasPlinegen() == y->hasPlinegen() &&
              kaNear(x->elevation(), y->elevation()) && kaNear(x->thickness(), y->thickness()) &&
              kaNear(x->normal(), y->normal());
  for (unsigned i = 0; same && i < x->numVerts(); ++i)
  {
    KaGePoint2d p, q;
    double b1, b2, s1, s2, e1, e2;
    KaInt32 i1, i2;
    x->getPointAt(i, p);
    y->getPointAt(i, q);
    x->getBulgeAt(i, b1);
    y->getBulgeAt(i, b2);
    x->getWidthsAt(i, s1, e1);
    y->getWidthsAt(i, s2, e2);
    x->getVertexIdentifierAt(i, i1);
    y->getVertexIdentifierAt(i, i2);
    same = p.distanceTo(q) < 1e-12 && kaNear(b1, b2) && kaNear(s1, s2) && kaNear(e1, e2) && (!ids || i1 == i2);
  }
  return same;
}

// Built during static initialization, so it holds lambdas and not entities: the objects come into
// being only inside a running test.
const Row kRows[] = {
    {"LWPOLYLINE", [] { return KaDbEntityPtr(lightPolyline()); },
     [](const KaDbEntity* a, const KaDbEntity* b) { return sameLight(a, b, false); }, false},
    {"LWPOLYLINE constant width",
     [] {
       KaDbPolylinePtr p = KaDbPolyline::createObject();
       p->addVertexAt(0, {1, 2});
       p->addVertexAt(1, {3, 4});
       p->setConstantWidth(0.25);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       double w = 0.0;
       // sameLight compares the widths vertex by vertex; this also asks the polyline read back for
       // its one common width, which getConstantWidth refuses with eNotApplicable when the
       // vertices differ.
       return sameLight(a, b, false) && as<KaDbPolyline>(b)->getConstantWidth(w) == eOk && kaNear(w, 0.25);
     },
     false},
    {"POLYLINE 2D",
     [] {
       KaDb2dPolylinePtr p = KaDb2dPolyline::createObject();
       p->setPolyType(KaDb2dPolyline::k2dCubicSplinePoly);
       p->setClosed(true);
       p->setLinetypeGeneration(true);
       p->setDefaultStartWidth(0.5);
       p->setDefaultEndWidth(0.75);
       p->setElevation(3.0);
       p->setThickness(1.25);
       p->setNormal(kTilted);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDb2dPolyline>(a), *y = as<KaDb2dPolyline>(b);
       return x->polyType() == y->polyType() && x->isClosed() == y->isClosed() &&
              x->isLinetypeGenerationOn() == y->isLinetypeGenerationOn() &&
              kaNear(x->defaultStartWidth(), y->defaultStartWidth()) &&
              kaNear(x->defaultEndWidth(), y->defaultEndWidth()) && kaNear(x->elevation(), y->elevation()) &&
              kaNear(x->thickness(), y->thickness()) && kaNear(x->normal(), y->normal());
     }},
    {"POLYLINE 3D",
     [] {
       KaDb3dPolylinePtr p = KaDb3dPolyline::createObject();
       p->setPolyType(KaDb3dPolyline::k3dQuadSplinePoly);
       p->setClosed(true);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       return as<KaDb3dPolyline>(a)->polyType() == as<KaDb3dPolyline>(b)->polyType() &&
              as<KaDb3dPolyline>(a)->isClosed() == as<KaDb3dPolyline>(b)->isClosed();
     }},
    {"POLYLINE polygon mesh",
     [] {
       KaDbPolygonMeshPtr p = KaDbPolygonMesh::createObject();
       // The numbers for M and N differ, 3 and 4 here and 6 and 7 for the densities, so a reader
       // that swaps the two directions fails.
       p->setMSize(3);
       p->setNSize(4);
       p->setMClosed(true);
       p->setNClosed(true);
       p->setMSurfaceDensity(6);
       p->setNSurfaceDensity(7);
       p->setSurfaceType(8);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDbPolygonMesh>(a), *y = as<KaDbPolygonMesh>(b);
       return x->mSize() == y->mSize() && x->nSize() == y->nSize() && x->isMClosed() == y->isMClosed() &&
              x->isNClosed() == y->isNClosed() && x->mSurfaceDensity() == y->mSurfaceDensity() &&
              x->nSurfaceDensity() == y->nSurfaceDensity() && x->surfaceType() == y->surfaceType();
     }},
    {"VERTEX 2D",
     [] {
       KaDb2dVertexPtr p = KaDb2dVertex::createObject();
       p->setPosition({1.5, -2.5, 3.0});
       p->setStartWidth(0.25);
       p->setEndWidth(0.5);
       p->setBulge(-0.4);
       p->setTangent(1.25);
       // The bit is added to the flags already present, so whatever the object holds by now stays
       // set.
       p->setFlags(static_cast<KaInt16>(p->flags() | 1));
       // Set but not compared by this row, because the versions before 2010 would lose it.
       p->setVertexIdentifier(42);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDb2dVertex>(a), *y = as<KaDb2dVertex>(b);
       return kaNear(x->position(), y->position()) && kaNear(x->startWidth(), y->startWidth()) &&
              kaNear(x->endWidth(), y->endWidth()) && kaNear(x->bulge(), y->bulge()) &&
              kaNear(x->tangent(), y->tangent()) && x->flags() == y->flags();
     }},
    {"VERTEX 3D polyline",
     [] { return KaDbEntityPtr(new KaDb3dPolylineVertex({1, 2, 3}), kKaRxObjAttach); },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       // The flags are checked on the object read back against a fixed number, since a value wrong
       // in both objects would pass a comparison of the two. The mesh vertices below do the same
       // with 64 and with 192, which is 128 + 64.
       return kaNear(as<KaDb3dPolylineVertex>(a)->position(), as<KaDb3dPolylineVertex>(b)->position()) &&
              as<KaDb3dPolylineVertex>(b)->flags() == 32;
     }},
    {"VERTEX polygon mesh",
     [] { return KaDbEntityPtr(new KaDbPolygonMeshVertex({4, 5, 6}), kKaRxObjAttach); },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       return kaNear(as<KaDbPolygonMeshVertex>(a)->position(), as<KaDbPolygonMeshVertex>(b)->position()) &&
              as<KaDbPolygonMeshVertex>(b)->flags() == 64;
     }},
    {"VERTEX polyface mesh",
     [] { return KaDbEntityPtr(new KaDbPolyFaceMeshVertex({-1, 0, 2}), kKaRxObjAttach); },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       return kaNear(as<KaDbPolyFaceMeshVertex>(a)->position(), as<KaDbPolyFaceMeshVertex>(b)->position()) &&
              as<KaDbPolyFaceMeshVertex>(b)->flags() == 192;
     }},
    {"VERTEX face record",
     [] {
       KaDbFaceRecordPtr p(new KaDbFaceRecord(1, 2, 3, 4), kKaRxObjAttach);
       // Only one edge of the four is hidden and the four corner numbers differ, so a shifted
       // index or an inverted flag shows.
       p->makeEdgeInvisibleAt(2);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       bool same = true;
       for (KaUInt16 i = 0; same && i < 4; ++i)
       {
         KaInt16 v, w;
         bool e, f;
         as<KaDbFaceRecord>(a)->getVertexAt(i, v);
         as<KaDbFaceRecord>(b)->getVertexAt(i, w);
         as<KaDbFaceRecord>(a)->isEdgeVisibleAt(i, e);
         as<KaDbFaceRecord>(b)->isEdgeVisibleAt(i, f);
         same = v == w && e == f;
       }
       return same;
     }},
};

class PolylineClasses : public KaEntityClassTest
{
};

// Of the ten versions the eight from R13 on go through DWG with two filer types, which makes 16
// DWG passes for each row. DXF runs in all ten, or in eight for the rows without an R12 form of
// their own.
TEST_F(PolylineClasses, RoundTripInEveryVersionAndBothForms)
{
  const KaDb::DwgVersion versions[] = {KaDb::kDHL_R10,  KaDb::kDHL_R12,  KaDb::kDHL_R13,  KaDb::kDHL_R14,
                                       KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010,
                                       KaDb::kDHL_2013, KaDb::kDHL_2018};
  for (const Row& row : kRows)
  {
    KaDbEntityPtr pSource = row.make();
    // Guards the table: if the source equalled a fresh object, a reader that takes in nothing
    // would pass the comparisons below.
    EXPECT_FALSE(row.same(pSource.get(), KaDbEntityPtr(pSource->isA()->create()).get()))
        << row.name << ": a field left at its default";
    for (KaDb::DwgVersion version : versions)
    {
      if (version >= KaDb::kDHL_R13)
        for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
        {
          KaMemoryDwgFiler dwg;
          dwg.setVersion(version);
          dwg.setFilerType(type);
          pSource->dwgOutFields(&dwg);
          KaDbEntityPtr pDwg(pSource->isA()->create());
          // Writing leaves the filer at the end of its buffer, so reading has to start over from
          // the front.
          dwg.rewind();
          EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << row.name << " " << version;
          // A field written but not read leaves the position short of the end, and in a file the
          // data after it would be read from the wrong place.
          EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << row.name << " " << version << ": DWG left unread";
          EXPECT_TRUE(row.same(pSource.get(), pDwg.get())) << row.name << " DWG " << version << " filer " << type;
        }
      const bool r12 = version <= KaDb::kDHL_R12;
      if (r12 && !row.r12)
        continue;
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      r12 ? pSource->dxfOutFields_R12(&dxf) : pSource->dxfOutFields(&dxf);
      KaDbEntityPtr pDxf(pSource->isA()->create());
      EXPECT_EQ(r12 ? pDxf->dxfInFields_R12(&dxf) : pDxf->dxfInFields(&dxf), eOk) << row.name << " " << version;
      EXPECT_TRUE(dxf.atEOF()) << row.name << " " << version << ": DXF left unread";
      EXPECT_TRUE(row.same(pSource.get(), pDxf.get())) << row.name << " DXF " << version;
    }
  }
}

// Identifiers of light polyline vertices and 2D vertices are filed from 2010 on only.
TEST_F(PolylineClasses, VertexIdentifiersFrom2010)
{
  KaDbPolylinePtr p = lightPolyline();
  for (KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2010})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    p->dxfOutFields(&dxf);
    int ids = 0;
    // Adding up the comparisons counts the groups with code 91, one for each vertex: 3 for 2010
    // and 0 for 2007.
    for (const auto& g : dxf.groups)
      ids += g.code == 91;
    EXPECT_EQ(ids, version >= KaDb::kDHL_2010 ? 3 : 0) << version;
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    p->dwgOutFields(&dwg);
    KaDbPolylinePtr q = KaDbPolyline::createObject();
    dwg.rewind();
    ASSERT_EQ(q->dwgInFields(&dwg), eOk);
    // The preset -1 is neither of the expected results, so a getter that leaves its argument alone
    // is noticed. Index 2 must give 9 from 2010 and 0 from 2007.
    KaInt32 id = -1;
    q->getVertexIdentifierAt(2, id);
    EXPECT_EQ(id, version >= KaDb::kDHL_2010 ? 9 : 0) << version;
  }
}

// A file's light polyline: group 43 gives the widths the vertices leave out; 40 and 41 their own.
TEST_F(PolylineClasses, ConstantWidthGivesTheWidthsLeftOut)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbPolyline"));
  dxf.wrInt32(90, 2);
  dxf.wrInt16(70, 1);
  // Stands before the first vertex and counts for both ends of each one. The 41 after the first
  // point replaces the end width of that vertex alone, so vertex 0 gets 0.5 and 0.75, and vertex 1
  // gets 0.5 and 0.5.
  dxf.wrDouble(43, 0.5, -1);
  dxf.wrPoint2d(10, KaGePoint2d(1, 2), -1);
  dxf.wrDouble(41, 0.75, -1);
  dxf.wrPoint2d(10, KaGePoint2d(3, 4), -1);
  dxf.wrDouble(42, 1.0, -1);
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  ASSERT_EQ(p->numVerts(), 2u);
  double s = 0, e = 0, b = 0;
  p->getWidthsAt(0, s, e);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(e, 0.75);
  p->getWidthsAt(1, s, e);
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(e, 0.5);
  p->getBulgeAt(1, b);
  EXPECT_EQ(b, 1.0);
  EXPECT_TRUE(p->isClosed());
  double w = 0;
  // One end width that differs is enough: the polyline has no constant width, although the input
  // had a group 43.
  EXPECT_EQ(p->getConstantWidth(w), eNotApplicable);
}

// Saved to R12 a light polyline is written as a POLYLINE with a VERTEX per vertex and a SEQEND.
TEST_F(PolylineClasses, LightPolylineR12FormIsPolylineVertexSeqend)
{
  KaDbPolylinePtr p = lightPolyline();
  m_pDb->addKaDbObject(p);
  KaResBufPtr pXData = KaResBuf::newRb(1001, KaString(L"ACAD"));
  KaResBufPtr pText = KaResBuf::newRb(1000, KaString(L"kept"));
  pXData->setNext(pText.get());
  p->setXData(pXData.get());
  KaDbObjectId replacement;
  bool exchange = false;
  // Changes what the object answers from here on: saveAsClass gives the 2D polyline's class and
  // dxfOut writes the old form, until the call for 2018 at the end switches it back.
  p->decomposeForSave(KaDb::kDHL_R12, replacement, exchange);
  EXPECT_EQ(p->saveAsClass(p->isA()), KaDb2dPolyline::desc());
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R12);
  p->dxfOut(&dxf);
  // The extended data is the POLYLINE's: before its first VERTEX, not after the SEQEND.
  std::size_t xdataAt = 0, vertexAt = 0;
  // Keeps the first hit of each kind, with 0 meaning not found yet. The condition i > 0 passes
  // over the POLYLINE's own group 0, so vertexAt lands on the first VERTEX.
  for (std::size_t i = 0; i < dxf.groups.size(); ++i)
  {
    if (dxf.groups[i].code == 1001 && !xdataAt)
      xdataAt = i;
    if (dxf.groups[i].code == 0 && i > 0 && !vertexAt)
      vertexAt = i;
  }
  EXPECT_TRUE(xdataAt > 0 && xdataAt < vertexAt) << xdataAt << " " << vertexAt;
  int xdataGroups = 0;
  for (const auto& g : dxf.groups)
    xdataGroups += g.code == 1001;
  EXPECT_EQ(xdataGroups, 1);
  std::vector<KaString> types;
  std::vector<double> bulges;
  int flags = -1;
  for (const auto& g : dxf.groups)
  {
    if (g.code == 0)
      types.push_back(g.text);
    if (g.code == 42)
      bulges.push_back(g.real);
    // Only one type has been seen while the POLYLINE's own groups go by, so a 70 of a later VERTEX
    // is not taken for the polyline's flags.
    if (g.code == 70 && types.size() == 1)
      flags = static_cast<int>(g.integer);
  }
  const std::vector<KaString> expected = {L"POLYLINE", L"VERTEX", L"VERTEX", L"VERTEX", L"SEQEND"};
  EXPECT_EQ(types, expected);
  // Two bulges for three vertices: the middle one has bulge 0, and no group 42 is written for it.
  EXPECT_EQ(bulges, (std::vector<double>{0.5, -1.0}));
  // 129 is 128 + 1, linetype generation and closed, both set in lightPolyline().
  EXPECT_EQ(flags, 129);
  // Back to a newer version: its own form again.
  p->decomposeForSave(KaDb::kDHL_2018, replacement, exchange);
  EXPECT_EQ(p->saveAsClass(p->isA()), KaDbPolyline::desc());
}

// The audit of each class's own fields: what is wrong is found, and repaired when fixing.
TEST_F(PolylineClasses, AuditFindsAndRepairsOwnFields)
{
  // The bad values come in through DXF reading, which keeps them for the audit: a start width of
  // -0.5 on vertex 0 and a bulge that is not a number on vertex 1, two findings in all.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbPolyline"));
  dxf.wrPoint2d(10, KaGePoint2d(1, 2), -1);
  dxf.wrDouble(40, -0.5, -1);
  dxf.wrPoint2d(10, KaGePoint2d(3, 4), -1);
  dxf.wrDouble(42, std::nan(""), -1);
  KaDbPolylinePtr pLight = KaDbPolyline::createObject();
  ASSERT_EQ(pLight->dxfInFields(&dxf), eOk);
  m_pDb->addKaDbObject(pLight);

  KaDb2dPolylinePtr pWrongKind = KaDb2dPolyline::createObject();
  KaMemoryDxfFiler flags;
  flags.setVersion(KaDb::kDHL_2018);
  flags.wrSubclassMarker(KaString(L"AcDb2dPolyline"));
  // The 8 does not belong on a 2D polyline, while the 1 closes it. After the repair the polyline
  // is simple and still closed, so the good bit has to outlive the bad one.
  flags.wrInt16(70, 8 | 1);
  flags.wrInt16(75, 3);
  ASSERT_EQ(pWrongKind->dxfInFields(&flags), eOk);
  m_pDb->addKaDbObject(pWrongKind);

  KaDbPolyFaceMeshPtr pMesh = KaDbPolyFaceMesh::createObject();
  m_pDb->addKaDbObject(pMesh);
  pMesh->appendVertex(KaDbPolyFaceMeshVertexPtr(new KaDbPolyFaceMeshVertex({0, 0, 0}), kKaRxObjAttach).get());
  pMesh->appendVertex(KaDbPolyFaceMeshVertexPtr(new KaDbPolyFaceMeshVertex({1, 0, 0}), kKaRxObjAttach).get());
  // Corner numbers count from 1, so with two vertices in the mesh 1 and 2 exist and 5 does not.
  // That is the one finding, and the repair sets this corner to 0.
  KaDbFaceRecordPtr pFace(new KaDbFaceRecord(1, 2, 5), kKaRxObjAttach);
  pMesh->appendVertex(pFace.get());

  struct Case
  {
    const char* name;
    // Not owned: the smart pointers above keep the entities alive through the loop.
    KaDbEntity* pEntity;
    int findings;
  };
  const Case cases[] = {{"LWPOLYLINE", pLight.get(), 2}, {"POLYLINE 2D", pWrongKind.get(), 2}, {"face record", pFace.get(), 1}};
  for (const Case& c : cases)
  {
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    c.pEntity->audit(&audit);
    EXPECT_EQ(audit.numErrors(), c.findings) << c.name;
    EXPECT_EQ(audit.numFixes(), c.findings) << c.name;
    // A second audit must find nothing, which shows that the first one changed the entity and not
    // just its counters.
    KaDbAuditInfo again;
    again.setFixErrors(true);
    c.pEntity->audit(&again);
    EXPECT_EQ(again.numErrors(), 0) << c.name;
  }
  double s = -1, e = -1, b = -1;
  pLight->getWidthsAt(0, s, e);
  pLight->getBulgeAt(1, b);
  // The repair drops the sign of the width, -0.5 to 0.5, and does not set it to zero; the bulge
  // that was not a number becomes 0.
  EXPECT_EQ(s, 0.5);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(pWrongKind->polyType(), KaDb2dPolyline::k2dSimplePoly);
  EXPECT_TRUE(pWrongKind->isClosed());
  KaInt16 third = -1;
  pFace->getVertexAt(2, third);
  EXPECT_EQ(third, 0);
  // Face records are appended through the same call as vertices but counted apart, so three
  // appends give two vertices and one face.
  EXPECT_EQ(pMesh->numVertices(), 2);
  EXPECT_EQ(pMesh->numFaces(), 1);
}

// One bad value behind sound vertices is found, whatever parts the polyline keeps.
TEST_F(PolylineClasses, AuditFindsABadVertexValueBehindSoundOnes)
{
  const double infinite = std::numeric_limits<double>::infinity();
  const double notANumber = std::nan("");
  using Vertices = KaDbPolylineImpl::Vertices;
  struct Case
  {
    const char* name;
    // Works on the impl's vertex store directly, past the setters of the polyline, so that the bad
    // value surely arrives.
    std::function<void(Vertices&)> spoil;
  };
  // Each case spoils the last of three vertices, so an audit that stops at the sound ones in front
  // misses it. The count must be exactly one: a single bad value may not be reported twice.
  const Case cases[] = {
      {"x infinite", [&](Vertices& v) { v.point(2).x = infinite; }},
      {"y not a number", [&](Vertices& v) { v.point(2).y = notANumber; }},
      {"bulge too large", [](Vertices& v) { v.setBulge(2, 2e12); }},
      {"bulge not a number", [&](Vertices& v) { v.setBulge(2, notANumber); }},
      {"start width negative", [](Vertices& v) { v.setWidths(2, -1.0, 0.0); }},
      {"end width infinite", [&](Vertices& v) { v.setWidths(2, 0.0, infinite); }},
      {"end width not a number, a bulge kept", [&](Vertices& v) {
         // A sound bulge on vertex 0 makes the polyline keep bulges and widths side by side, and
         // the bad width must still be found.
         v.setBulge(0, 0.5);
         v.setWidths(2, 0.0, notANumber);
       }},
  };
  for (const Case& c : cases)
  {
    KaDbPolylinePtr p = KaDbPolyline::createObject();
    for (unsigned i = 0; i < 3; ++i)
      p->addVertexAt(i, KaGePoint2d(i, 0));
    c.spoil(KaDbPolylineImpl::getImpl(p.get())->m_vertices);
    m_pDb->addKaDbObject(p);
    KaDbAuditInfo audit;
    p->audit(&audit);
    EXPECT_EQ(audit.numErrors(), 1) << c.name;
  }
}

// The audit of a vertex list: an entity of a class the polyline cannot hold is named and, when fixing,
// taken off the list; its own vertices stay.
TEST_F(PolylineClasses, AuditTakesAForeignEntityOffTheVertexList)
{
  for (const bool fix : {false, true})
  {
    KaDb3dPolylinePtr p = KaDb3dPolyline::createObject();
    const KaDbObjectId id = m_pDb->addKaDbObject(p);
    for (const KaGePoint3d& point : {KaGePoint3d(0, 0, 0), KaGePoint3d(1, 2, 3)})
      p->appendVertex(KaDb3dPolylineVertexPtr(new KaDb3dPolylineVertex(point), kKaRxObjAttach).get());
    // The polyline is given as the owner, so the class of this vertex is the only thing wrong with
    // it and one finding is expected.
    const KaDbObjectId foreign = m_pDb->addKaDbObject(KaDb2dVertexPtr(new KaDb2dVertex({5, 5, 0}), kKaRxObjAttach).get(), id);
    KaDb3dPolylineImpl* pImpl = KaDb3dPolylineImpl::getImpl(p.get());
    // Slot 1 lies between the two own vertices, so taking the entity off has to close the gap and
    // keep both neighbours. The slots then go from three back to two.
    pImpl->insertEntityAt(1, foreign);
    ASSERT_EQ(pImpl->slotCount(), 3u);
    KaDbAuditInfo audit;
    audit.setFixErrors(fix);
    pImpl->auditList(p.get(), &audit);
    EXPECT_EQ(audit.numErrors(), 1) << fix;
    EXPECT_EQ(audit.numFixes(), fix ? 1 : 0);
    EXPECT_EQ(pImpl->slotCount(), fix ? 2u : 3u);
    if (fix)
      EXPECT_EQ(p->numVerts(), 2u);
  }
}

// The box of a light polyline with a half circle, worked out by hand; moved, mirrored, scaled.
TEST_F(PolylineClasses, LightPolylineExtentsAndMove)
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  p->addVertexAt(0, {0, 0}, 1.0); // half circle below the chord to (2, 0), counter-clockwise
  p->addVertexAt(1, {2, 0});
  p->setThickness(1.0);
  KaGeExtents3d box;
  // A bulge is the tangent of a quarter of the arc's angle, so 1.0 means 180 degrees. The chord of
  // length 2 gives radius 1 and centre (1, 0), and the lowest point is (1, -1). The thickness of 1
  // takes z from 0 to 1.
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, -1, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {2, 0, 1}));

  // A quarter turn about Z and a shift: the chord stands upright.
  const KaGeMatrix3d move = KaGeMatrix3d::translation({5, 5, 0}) * KaGeMatrix3d::rotation(kPi / 2, {0, 0, 1}, {0, 0, 0});
  // The right-hand factor acts first: (2, 0) turns to (0, 2) and shifts to (5, 7). The arc's
  // outermost point (1, -1) turns to (1, 1) and lands on (6, 6), hence the box up to x = 6.
  ASSERT_EQ(p->transformBy(move), eOk);
  KaGePoint3d end;
  p->getPointAt(1, end);
  EXPECT_TRUE(kaNear(end, {5, 7, 0}));
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {5, 5, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {6, 7, 1}));

  // A mirror keeps the arc on its side of the chord in the world.
  KaDbPolylinePtr q = KaDbPolyline::createObject();
  q->addVertexAt(0, {0, 0}, 1.0);
  q->addVertexAt(1, {2, 0});
  KaGeMatrix3d mirror;
  mirror(0, 0) = -1.0;
  // The end point goes to (-2, 0) and the outermost point to (-1, -1). A mirror reverses the sense
  // of turning, so moving the points alone would put the arc above the chord and the box would
  // reach y = 1.
  ASSERT_EQ(q->transformBy(mirror), eOk);
  ASSERT_EQ(q->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {-2, -1, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {0, 0, 0}));

  // Arcs keep their shape under uniform scales only.
  KaGeMatrix3d stretch;
  stretch(0, 0) = 2.0;
  // Doubling x alone would turn the half circle into half an ellipse, which a bulge cannot
  // express, so the call is refused. The straight polyline below has no arcs and takes the same
  // matrix: (2, 3) becomes (4, 3).
  EXPECT_EQ(q->transformBy(stretch), eInvalidInput);
  KaDbPolylinePtr straight = KaDbPolyline::createObject();
  straight->addVertexAt(0, {1, 1});
  straight->addVertexAt(1, {2, 3});
  ASSERT_EQ(straight->transformBy(stretch), eOk);
  KaGePoint2d second;
  straight->getPointAt(1, second);
  EXPECT_TRUE(kaNear(KaGePoint3d(second.x, second.y, 0), {4, 3, 0}));
}

// Light polylines of each mix of vertex values: what is set is what is got, through every version's DXF
// and DWG, a deep copy, and undo; vertices inserted and removed between others keep their neighbours'.
struct LightVertex
{
  KaGePoint2d point;
  double bulge = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  // Zero is also what a version without identifiers gives back.
  KaInt32 id = 0;
};

struct LightRow
{
  const char* name;
  // At least two are needed, since the test changes index 1 and, after an insert at the front,
  // removes index 2.
  std::vector<LightVertex> vertices;
};

const std::vector<LightRow>& lightRows()
{
  static const std::vector<LightRow> rows = [] {
    // The last row starts empty and is filled through made.back(), so a new row has to go in front
    // of it. The remainders spread the values unevenly: vertex 20 sits at (20, 6) with widths 0.25
    // and 1.0 and identifier 20 but no bulge, while vertex 21 has a bulge of 0.5 and nothing else.
    std::vector<LightRow> made = {
        {"plain", {{{0, 0}}, {{4, 0}}, {{4, 3}}, {{0, 3}}}},
        {"bulged", {{{0, 0}, 0.5}, {{4, 0}}, {{4, 3}, -1.0}}},
        {"widths", {{{0, 0}, 0.0, 0.25, 0.5}, {{4, 0}}, {{4, 3}, 0.0, 1.5, 0.0}}},
        {"constant width", {{{0, 0}, 0.0, 0.75, 0.75}, {{4, 0}, 0.0, 0.75, 0.75}}},
        {"ids", {{{0, 0}, 0.0, 0.0, 0.0, 7}, {{4, 0}}, {{4, 3}, 0.0, 0.0, 0.0, -3}}},
        {"everything", {{{0, 0}, 0.5, 0.25, 0.5, 1}, {{4, 0}, 0.0, 0.0, 0.0, 2}, {{4, 3}, -1.0, 1.0, 0.0, 3}}},
        {"long, parts here and there", {}},
    };
    // Grown vertex by vertex well past a small block.
    for (int i = 0; i < 150; ++i)
      made.back().vertices.push_back({{double(i), double(i % 7)}, i % 3 ? 0.0 : 0.5, i % 5 ? 0.0 : 0.25,
                                      i % 10 ? 0.0 : 1.0, i % 4 ? 0 : i});
    return made;
  }();
  return rows;
}

KaDbPolylinePtr makeLight(const LightRow& row)
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  // The current count as the index makes each insert an append.
  for (const LightVertex& v : row.vertices)
    EXPECT_EQ(p->addVertexAt(p->numVerts(), v.point, v.bulge, v.startWidth, v.endWidth, v.id), eOk);
  return p;
}

// Empty when the polyline holds the row's vertices, else the first difference.
std::string lightDiffers(const KaDbPolyline* p, const std::vector<LightVertex>& vertices, bool ids = true)
{
  if (p->numVerts() != vertices.size())
    return "count " + std::to_string(p->numVerts());
  for (unsigned i = 0; i < vertices.size(); ++i)
  {
    const LightVertex& v = vertices[i];
    KaGePoint2d point;
    // No row uses -9, so a getter that fails to write its result counts as a difference.
    double bulge = -9, startWidth = -9, endWidth = -9;
    KaInt32 id = -9;
    p->getPointAt(i, point);
    p->getBulgeAt(i, bulge);
    p->getWidthsAt(i, startWidth, endWidth);
    p->getVertexIdentifierAt(i, id);
    // Exact comparison works because the numbers in the rows are whole or binary fractions such as
    // 0.125, which doubles hold without rounding. It cannot tell -0.0 from 0.0;
    // LightPolylineKeepsNegativeZeroes looks at that.
    if (point != v.point || bulge != v.bulge || startWidth != v.startWidth || endWidth != v.endWidth ||
        id != (ids ? v.id : 0))
      return "vertex " + std::to_string(i);
  }
  return {};
}

TEST_F(PolylineClasses, LightPolylineVerticesThroughSetGetFilesCopyAndUndo)
{
  const KaDbObjectId model = kaTestModelSpace(m_pDb.get());
  for (const LightRow& row : lightRows())
  {
    SCOPED_TRACE(row.name);
    KaDbPolylinePtr p = makeLight(row);
    EXPECT_EQ(lightDiffers(p.get(), row.vertices), "");

    for (KaDb::DwgVersion version : kaFileVersions())
    {
      const bool ids = version >= KaDb::kDHL_2010;
      for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
      {
        KaMemoryDwgFiler dwg;
        dwg.setVersion(version);
        dwg.setFilerType(type);
        p->dwgOutFields(&dwg);
        KaDbPolylinePtr q = KaDbPolyline::createObject();
        dwg.rewind();
        ASSERT_EQ(q->dwgInFields(&dwg), eOk);
        EXPECT_EQ(lightDiffers(q.get(), row.vertices, ids), "") << "DWG " << version << " filer " << type;
      }
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      p->dxfOutFields(&dxf);
      KaDbPolylinePtr q = KaDbPolyline::createObject();
      ASSERT_EQ(q->dxfInFields(&dxf), eOk);
      EXPECT_EQ(lightDiffers(q.get(), row.vertices, ids), "") << "DXF " << version;
    }

    // Values set one by one, a vertex inserted between others and removed again.
    std::vector<LightVertex> changed = row.vertices;
    // The expected list takes each change along with the polyline, so every step is compared in
    // full and a value that slips to a neighbour is seen.
    changed[1] = {{9, 8}, -0.25, 2.0, 3.0, 11};
    ASSERT_EQ(p->setPointAt(1, changed[1].point), eOk);
    ASSERT_EQ(p->setBulgeAt(1, changed[1].bulge), eOk);
    ASSERT_EQ(p->setWidthsAt(1, changed[1].startWidth, changed[1].endWidth), eOk);
    ASSERT_EQ(p->setVertexIdentifierAt(1, changed[1].id), eOk);
    EXPECT_EQ(lightDiffers(p.get(), changed), "");
    const LightVertex inserted{{5, 5}, 0.125, 0.5, 0.25, 4};
    // The insert at 1 pushes the vertex just changed to index 2, and its bulge, widths and
    // identifier have to move with it.
    ASSERT_EQ(p->addVertexAt(1, inserted.point, inserted.bulge, inserted.startWidth, inserted.endWidth, inserted.id), eOk);
    std::vector<LightVertex> withInserted = changed;
    withInserted.insert(withInserted.begin() + 1, inserted);
    EXPECT_EQ(lightDiffers(p.get(), withInserted), "");
    ASSERT_EQ(p->removeVertexAt(1), eOk);
    EXPECT_EQ(lightDiffers(p.get(), changed), "");
    // Writes the zeros back too, so a row that began without bulges or widths must read as plain
    // again after having held some.
    for (unsigned i = 0; i < changed.size(); ++i)
    {
      p->setBulgeAt(i, row.vertices[i].bulge);
      p->setWidthsAt(i, row.vertices[i].startWidth, row.vertices[i].endWidth);
      p->setVertexIdentifierAt(i, row.vertices[i].id);
      p->setPointAt(i, row.vertices[i].point);
    }
    EXPECT_EQ(lightDiffers(p.get(), row.vertices), "");

    // In a drawing: a deep copy, and a change undone.
    KaDbPolylinePtr pInDb = makeLight(row);
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(model.safeOpenObject(KaDb::kForWrite).get());
    const KaDbObjectId id = pModel->appendKaDbEntity(pInDb.get());
    pInDb.release();
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    pMapping->setOrigDb(m_pDb.get());
    KaDbObjectPtr pClone = id.safeOpenObject()->deepClone(*pMapping, pModel.get(), true);
    ASSERT_FALSE(pClone.isNull());
    EXPECT_EQ(lightDiffers(KaDbPolyline::cast(pClone.get()).get(), row.vertices), "") << "deep copy";
    // The block is let go before recording starts, so the polyline alone is opened for write while
    // the undo record is filled.
    pModel.release();
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
    {
      // The inner braces close the polyline before undo() runs.
      KaDbPolylinePtr pOpen = KaDbPolyline::cast(id.safeOpenObject(KaDb::kForWrite).get());
      // The insert moves the old vertices 0 and 1 to 1 and 2, the constant width wipes all widths,
      // and the removal at 2 drops the old vertex 1. Undo thus has to bring back count, order and
      // values together.
      pOpen->addVertexAt(0, inserted.point, inserted.bulge, inserted.startWidth, inserted.endWidth, inserted.id);
      pOpen->setConstantWidth(0.0);
      pOpen->removeVertexAt(2);
    }
    m_pDb->undo();
    EXPECT_EQ(lightDiffers(KaDbPolyline::cast(id.safeOpenObject().get()).get(), row.vertices), "") << "undone";
    m_pDb->disableUndoRecording(true);
  }
}

// Bits decide whether a vertex holds a width or bulge: -0.0 is kept and written back as read.
TEST_F(PolylineClasses, LightPolylineKeepsNegativeZeroes)
{
  KaDbPolylinePtr p = KaDbPolyline::createObject();
  p->addVertexAt(0, {0, 0}, -0.0);
  p->addVertexAt(1, {1, 0});
  ASSERT_EQ(p->setConstantWidth(-0.0), eOk);
  // The presets are positive zeros, so a set sign bit must have come from the getters.
  double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
  p->getBulgeAt(0, bulge);
  p->getWidthsAt(1, startWidth, endWidth);
  EXPECT_TRUE(std::signbit(bulge) && std::signbit(startWidth) && std::signbit(endWidth));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  KaDbPolylinePtr q = KaDbPolyline::createObject();
  ASSERT_EQ(q->dxfInFields(&dxf), eOk);
  q->getWidthsAt(1, startWidth, endWidth);
  EXPECT_TRUE(std::signbit(startWidth) && std::signbit(endWidth));
}

// A polyline in a drawing owns its vertices and the SEQEND that ends them: appending, walking,
// moving, the box, and the DWG list of each version.
TEST_F(PolylineClasses, OwnedVerticesAndSeqend)
{
  KaDb3dPolylinePtr p = KaDb3dPolyline::createObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  const KaGePoint3d points[] = {{0, 0, 0}, {1, 2, 3}, {-1, 4, 2}};
  std::vector<KaDbObjectId> ids;
  for (const KaGePoint3d& point : points)
    ids.push_back(p->appendVertex(KaDb3dPolylineVertexPtr(new KaDb3dPolylineVertex(point), kKaRxObjAttach).get()));
  EXPECT_EQ(p->numVerts(), 3u);
  // The test never appends a SEQEND itself; it has to be there once vertices have been appended,
  // with the polyline as its owner.
  ASSERT_FALSE(p->seqEndId().isNull());
  EXPECT_EQ(p->seqEndId().openObject(KaDb::kForRead)->ownerId(), id);
  std::vector<KaDbObjectId> walked;
  for (KaDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step())
    walked.push_back(it->objectId());
  EXPECT_EQ(walked, ids);
  // A walk of its entities ends on the SEQEND, after the vertices; so does asking for the last.
  {
    KaDb3dPolylineImpl* pImpl = KaDb3dPolylineImpl::getImpl(p.get());
    KaDbObjectId last;
    // A null id starts the walk, and a null result ends it. Unlike vertexIterator, which gave the
    // three vertices alone, this walk takes in the SEQEND.
    for (KaDbObjectId at = pImpl->entNext(KaDbObjectId()); !at.isNull(); at = pImpl->entNext(at))
      last = at;
    EXPECT_EQ(last, p->seqEndId());
    EXPECT_EQ(pImpl->entLast(), p->seqEndId());
  }

  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  // The smallest and largest of each coordinate over the three points: x from -1 to 1, y from 0 to
  // 4, z from 0 to 3.
  EXPECT_TRUE(kaNear(box.minPoint(), {-1, 0, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {1, 4, 3}));
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::translation({10, 0, 0})), eOk);
  // Moving the polyline must reach the vertex objects it owns: (1, 2, 3) becomes (11, 2, 3).
  EXPECT_TRUE(kaNear(KaDb3dPolylineVertex::cast(ids[1].openObject(KaDb::kForRead).get())->position(), {11, 2, 3}));

  // Each version's list: R13 to 2000 files name the first and last vertex, the others each one.
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2018})
    for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
    {
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(type);
      p->dwgOutFields(&dwg);
      KaDb3dPolylinePtr q = KaDb3dPolyline::createObject();
      m_pDb->addKaDbObject(q); // files of R13 to 2000 give a resident entity its links
      dwg.rewind();
      ASSERT_EQ(q->dwgInFields(&dwg), eOk);
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version << " " << type;
      EXPECT_EQ(q->seqEndId(), p->seqEndId()) << version << " " << type;
      // The count is checked only where the list names each vertex: through the copy filer in any
      // of these versions, and in files after 2000.
      if (type == KaDb::kCopyFiler || version > KaDb::kDHL_2000)
        EXPECT_EQ(q->numVerts(), 3u) << version;
    }

  // A 2D polyline moves its vertices in its plane; its box follows the bulges.
  KaDb2dPolylinePtr flat = KaDb2dPolyline::createObject();
  m_pDb->addKaDbObject(flat);
  flat->setElevation(1.0);
  flat->appendVertex(KaDb2dVertexPtr(new KaDb2dVertex({0, 0, 1}, 1.0), kKaRxObjAttach).get());
  const KaDbObjectId second = flat->appendVertex(KaDb2dVertexPtr(new KaDb2dVertex({2, 0, 1}), kKaRxObjAttach).get());
  // The same half circle as for the light polyline, now at elevation 1 and without thickness, so
  // both corners have z = 1.
  ASSERT_EQ(flat->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {0, -1, 1}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {2, 0, 1}));
  ASSERT_EQ(flat->transformBy(KaGeMatrix3d::translation({0, 0, 2})), eOk);
  // The shift by 2 along the normal has to show twice: the elevation goes from 1 to 3, and so does
  // the z of the stored vertex.
  EXPECT_TRUE(kaNear(flat->elevation(), 3.0));
  EXPECT_TRUE(kaNear(KaDb2dVertex::cast(second.openObject(KaDb::kForRead).get())->position(), {2, 0, 3}));
  // A vertex refuses a move of its own, even by the identity matrix; it moves only with its
  // polyline.
  EXPECT_EQ(KaDb2dVertex::cast(second.openObject(KaDb::kForWrite).get())->transformBy(KaGeMatrix3d()), eNotApplicable);
}
} // namespace

namespace
{
// Kinds an older version does not have are left out of it: 3D polylines and polygon meshes before R10,
// polyface meshes before R11 (AC1009).
TEST_F(PolylineClasses, KindsOlderVersionsLackHaveNoSaveClass)
{
  struct Case
  {
    KaDbEntityPtr pEntity;
    // The first version that has the kind. From there on saveAsClass must name a class, and below
    // it null.
    KaDb::DwgVersion first;
  };
  const Case cases[] = {{KaDbEntityPtr(KaDb3dPolyline::createObject()), KaDb::kDHL_R10},
                        {KaDbEntityPtr(KaDbPolygonMesh::createObject()), KaDb::kDHL_R10},
                        {KaDbEntityPtr(KaDbPolyFaceMesh::createObject()), KaDb::kDHL_R12},
                        {KaDbEntityPtr(KaDb2dPolyline::createObject()), KaDb::kDHL_R9}};
  for (const Case& c : cases)
    for (KaDb::DwgVersion version : {KaDb::kDHL_R9, KaDb::kDHL_R10, KaDb::kDHL_R12, KaDb::kDHL_2018})
    {
      KaDbObjectId replacement;
      bool exchange = false;
      // Has to come before saveAsClass, which answers for the version given last. One entity is
      // asked for four versions in turn: the polyface mesh gives null for R9 and R10 and a class
      // for R12 and 2018.
      c.pEntity->decomposeForSave(version, replacement, exchange);
      EXPECT_EQ(c.pEntity->saveAsClass(c.pEntity->isA()) != nullptr, version >= c.first)
          << c.pEntity->isA()->name().c_str() << " " << version;
    }
}
} // namespace
