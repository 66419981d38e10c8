/*
 * Round-trip tests for the module's entity classes. A table of rows, each pairing a factory with a
 * field comparison, feeds shared loops: the factory's entity is written through a filer, read into
 * a default object of the same runtime class, and compared with the source. The first loop uses
 * in-memory DWG and DXF filers over a range of versions; the second uses the file bit stream and
 * also cuts its data short. The remaining tests build groups by hand to pin down which part of an
 * entity reads them, the per-thread DXF read frames, the text alignment rules, and which closed
 * entities a save may leave unconverted.
 */
#include "KaDbArc.h"
#include "KaDbAttribute.h"
#include "KaDbBlockReference.h"
#include "KaDbCircle.h"
#include "KaDbEllipse.h"
#include "KaDbFace.h"
#include "KaDbRay.h"
#include "KaDbRotatedDimension.h"
#include "KaDbShape.h"
#include "KaDbSolid.h"
#include "KaDbText.h"
#include "KaDbTrace.h"
#include "KaDbXline.h"
#include "KaDbLine.h"
#include "KaDbPolyline.h"
#include "KaDbLineImpl.h"
#include "KaDbPoint.h"
#include "KaDbDescribedFiling.h"
#include "KaDbSaveConversion.h"
#include "KaEntityClassFixture.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaStaticRxObject.h"

#include <functional>
#include <vector>
#include <numbers>

// Every entity class of the module, every version, DXF (R12 form up to R12) and DWG through the
// in-memory filers of both kinds (file and copy): written, read into a fresh object, fields compared.
namespace
{
// One table case. A new class joins the loops by adding a row; the loops themselves know nothing
// about the classes.
struct Row
{
  // Goes into the failure messages, so it must tell apart two rows of one class, as "LINE" and
  // "LINE flat" do.
  const char* name;
  std::function<KaDbEntityPtr()> make; // every field off its default
  // Called with the source first and the read-back object second. The order matters for SHAPE,
  // whose comparison lets the second object lack what its format did not carry.
  std::function<bool(const KaDbEntity*, const KaDbEntity*)> same;
};

// An unchecked cast: a row's comparison may be given only objects from its own factory, or ones
// fresh() made from them. Anything else is undefined behaviour rather than a failed test.
template <class T>
const T* as(const KaDbEntity* p)
{
  return static_cast<const T*>(p);
}

// Creates through the runtime class of the object, so a base pointer is enough and the loops need
// no type parameter. What comes back holds the class's defaults, so a value matching the source
// afterwards has come from the read.
KaDbEntityPtr fresh(const KaDbEntity* p)
{
  return KaDbEntityPtr(p->isA()->create());
}

// Leans away from all three axes, so a reader or writer that drops the normal, or mixes up world
// and entity coordinates, changes the values. The raw vector has squared length 0.09 + 0.16 +
// 0.749956 = 0.999956; normal() takes it to unit length.
const KaGeVector3d kTilted = KaGeVector3d(0.3, -0.4, 0.866).normal();

// The rows that need no template helper. Both loops copy this table and kMoreRows into one vector
// before running.
const Row kRows[] = {
    {"LINE",
     [] {
       KaDbLinePtr p = KaDbLine::createObject();
       p->setStartPoint({1.5, -2.0, 3.0});
       p->setEndPoint({4.0, 5.25, 0.0});
       p->setThickness(2.5);
       p->setNormal(kTilted);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDbLine>(a), *y = as<KaDbLine>(b);
       return kaNear(x->startPoint(), y->startPoint()) && kaNear(x->endPoint(), y->endPoint()) &&
              kaNear(x->thickness(), y->thickness()) && kaNear(x->normal(), y->normal());
     }},
    {"LINE flat", [] { return KaDbEntityPtr(new KaDbLine({1, 2, 0}, {3, 4, 0}), kKaRxObjAttach); },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       // The factory of this row leaves thickness and normal alone, so the end points, both at z
       // 0, are all there is to compare.
       return kaNear(as<KaDbLine>(a)->startPoint(), as<KaDbLine>(b)->startPoint()) &&
              kaNear(as<KaDbLine>(a)->endPoint(), as<KaDbLine>(b)->endPoint());
     }},
    {"POINT",
     [] {
       KaDbPointPtr p = KaDbPoint::createObject();
       p->setPosition({7.0, 8.0, -9.0});
       p->setThickness(-1.0);
       p->setNormal(kTilted);
       // A rotation that is neither zero nor a multiple of a right angle, so a lost or negated
       // angle shows up in the comparison.
       p->setEcsRotation(0.75);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDbPoint>(a), *y = as<KaDbPoint>(b);
       return kaNear(x->position(), y->position()) && kaNear(x->thickness(), y->thickness()) &&
              kaNear(x->normal(), y->normal()) && kaNear(x->ecsRotation(), y->ecsRotation());
     }},
    {"CIRCLE",
     [] {
       KaDbCirclePtr p = KaDbCircle::createObject();
       p->setNormal(kTilted);
       p->setCenter({1.0, 2.0, 3.0});
       p->setRadius(4.5);
       p->setThickness(0.5);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDbCircle>(a), *y = as<KaDbCircle>(b);
       return kaNear(x->center(), y->center()) && kaNear(x->radius(), y->radius()) &&
              kaNear(x->thickness(), y->thickness()) && kaNear(x->normal(), y->normal());
     }},
    {"ARC",
     [] {
       // The normal stays at its default here, which gives the upright case beside the tilted
       // circle; the comparison still reads it, so a read that disturbed it would fail.
       KaDbArcPtr p = KaDbArc::createObject();
       p->setCenter({-1.0, 2.0, 0.0});
       p->setRadius(3.0);
       // The two angles differ from each other and from a full turn, so swapping start and end is
       // caught.
       p->setStartAngle(0.5);
       p->setEndAngle(5.0);
       p->setThickness(1.0);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDbArc>(a), *y = as<KaDbArc>(b);
       return kaNear(x->center(), y->center()) && kaNear(x->radius(), y->radius()) &&
              kaNear(x->thickness(), y->thickness()) && kaNear(x->normal(), y->normal()) &&
              kaNear(x->startAngle(), y->startAngle()) && kaNear(x->endAngle(), y->endAngle());
     }},
};

// Builds the row for a four-cornered filled class. SOLID and TRACE offer the same accessors, so
// one factory and one comparison serve both; T needs createObject(), setPointAt() and getPointAt()
// besides thickness and normal.
template <class T>
Row quadRow(const char* name)
{
  return {name,
          [] {
            KaSmartPtr<T> p = T::createObject();
            p->setNormal(kTilted);
            // Corners in the plane of the normal (they share one elevation).
            const KaGeVector3d ax = kTilted.crossProduct(KaGeVector3d(0, 0, 1)).normal();
            // The first axis is a unit vector perpendicular to the normal, so this cross product
            // is again of unit length and also lies in the plane. Any sum of the two added to the
            // base point therefore keeps the same elevation along the normal.
            const KaGeVector3d ay = kTilted.crossProduct(ax);
            // Offsets along the two in-plane axes. The third corner sits above the first, not
            // above the second, and the fourth is at (2.5, 1.5) where a parallelogram would have
            // (2, 1), so exchanged corners cannot compare equal.
            const double corners[][2] = {{0, 0}, {2, 0}, {0, 1}, {2.5, 1.5}};
            for (KaUInt16 i = 0; i < 4; ++i)
              p->setPointAt(i, KaGePoint3d(1, 2, 3) + ax * corners[i][0] + ay * corners[i][1]);
            p->setThickness(0.25);
            return KaDbEntityPtr(p);
          },
          [](const KaDbEntity* a, const KaDbEntity* b) {
            const auto *x = as<T>(a), *y = as<T>(b);
            bool same = kaNear(x->thickness(), y->thickness()) && kaNear(x->normal(), y->normal());
            // Stops at the first difference, since the condition tests the result so far.
            for (KaUInt16 i = 0; same && i < 4; ++i)
            {
              KaGePoint3d p, q;
              x->getPointAt(i, p);
              y->getPointAt(i, q);
              same = kaNear(p, q, 1e-8);
            }
            return same;
          }};
}

// Builds the row for a class defined by a base point and a direction, shared by RAY and XLINE.
template <class T>
Row infiniteRow(const char* name)
{
  return {name,
          [] {
            KaSmartPtr<T> p = T::createObject();
            p->setBasePoint({1, 2, 3});
            // The vector passed has length about 1.414. The comparison uses what the source's own
            // unitDir() returns, not this literal, so it holds the read-back object to the value
            // the source really keeps.
            p->setUnitDir({1, 1, 0});
            return KaDbEntityPtr(p);
          },
          [](const KaDbEntity* a, const KaDbEntity* b) {
            return kaNear(as<T>(a)->basePoint(), as<T>(b)->basePoint()) && kaNear(as<T>(a)->unitDir(), as<T>(b)->unitDir());
          }};
}

// A second table, placed here because its rows call quadRow and infiniteRow, which have to be
// declared first.
const Row kMoreRows[] = {
    quadRow<KaDbSolid>("SOLID"),
    quadRow<KaDbTrace>("TRACE"),
    {"3DFACE",
     [] {
       KaDbFacePtr p = KaDbFace::createObject();
       // These corners do not share a plane: the plane through the first, second and fourth has z
       // = 1 + x / 4, which gives 1.5 at (2, 1), while the third corner is at 2. Each corner must
       // therefore travel with its own z.
       const KaGePoint3d corners[] = {{0, 0, 1}, {2, 0, 1.5}, {2, 1, 2}, {0, 1, 1}};
       for (KaUInt16 i = 0; i < 4; ++i)
         p->setVertexAt(i, corners[i]);
       // Edges 1 and 3 are hidden, 0 and 2 stay visible. The alternation makes flags that are
       // inverted or shifted by one edge compare unequal.
       p->makeEdgeInvisibleAt(1);
       p->makeEdgeInvisibleAt(3);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       bool same = true;
       for (KaUInt16 i = 0; same && i < 4; ++i)
       {
         KaGePoint3d p, q;
         bool v, w;
         as<KaDbFace>(a)->getVertexAt(i, p);
         as<KaDbFace>(b)->getVertexAt(i, q);
         as<KaDbFace>(a)->isEdgeVisibleAt(i, v);
         as<KaDbFace>(b)->isEdgeVisibleAt(i, w);
         same = kaNear(p, q) && v == w;
       }
       return same;
     }},
    {"TEXT",
     [] {
       KaDbTextPtr p = KaDbText::createObject();
       p->setNormal(kTilted);
       p->setPosition({1, 2, 3});
       // The accented letter lies outside ASCII, so the string also exercises the character
       // encoding of each form.
       p->setTextString(L"Hello \u00e9");
       p->setHeight(2.5);
       p->setWidthFactor(0.8);
       p->setRotation(0.3);
       p->setOblique(0.2);
       p->setThickness(0.1);
       p->mirrorInX(true);
       // Centre and top together move the text off the default left baseline, so the alignment
       // point set below is a value of its own that has to be stored.
       p->setHorizontalMode(KaDb::kTextCenter);
       p->setVerticalMode(KaDb::kTextTop);
       // The cross product with the normal is perpendicular to it, so a step of 0.5 along it
       // leaves the elevation unchanged and both points lie in one plane.
       p->setAlignmentPoint(p->position() + KaGeVector3d(0, 0, 1).crossProduct(kTilted).normal() * 0.5); // in its plane
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDbText>(a), *y = as<KaDbText>(b);
       return kaNear(x->position(), y->position()) && kaNear(x->alignmentPoint(), y->alignmentPoint()) &&
              x->textString() == y->textString() && kaNear(x->height(), y->height()) &&
              kaNear(x->widthFactor(), y->widthFactor()) && kaNear(x->rotation(), y->rotation()) &&
              kaNear(x->oblique(), y->oblique()) && kaNear(x->thickness(), y->thickness()) &&
              kaNear(x->normal(), y->normal()) && x->isMirroredInX() == y->isMirroredInX() &&
              x->horizontalMode() == y->horizontalMode() && x->verticalMode() == y->verticalMode();
     }},
    {"SHAPE",
     [] {
       KaDbShapePtr p = KaDbShape::createObject();
       p->setPosition({3, 4, 5});
       p->setSize(2.0);
       p->setName(L"BOX");
       p->setShapeNumber(7);
       p->setRotation(0.5);
       p->setWidthFactor(1.5);
       p->setOblique(0.1);
       p->setThickness(0.3);
       p->setNormal(kTilted);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDbShape>(a), *y = as<KaDbShape>(b);
       // DXF names the shape, DWG files number it: each form keeps its own.
       const bool name = x->name() == y->name() || y->name().isEmpty();
       // Zero in the read-back object means the form did not carry the number. Any other value
       // must be the source's 7.
       const bool number = x->shapeNumber() == y->shapeNumber() || y->shapeNumber() == 0;
       // At least one of the two identities has to survive. "BOX" with 0 passes, and so does an
       // empty name with 7; an empty name with 0 would satisfy both lenient checks above and is
       // refused here, which is also what makes a fresh shape differ from the source.
       return name && number && (y->shapeNumber() != 0 || !y->name().isEmpty()) &&
              kaNear(x->position(), y->position()) && kaNear(x->size(), y->size()) &&
              kaNear(x->rotation(), y->rotation()) && kaNear(x->widthFactor(), y->widthFactor()) &&
              kaNear(x->oblique(), y->oblique()) && kaNear(x->thickness(), y->thickness()) &&
              kaNear(x->normal(), y->normal());
     }},
    infiniteRow<KaDbRay>("RAY"),
    infiniteRow<KaDbXline>("XLINE"),
    {"ELLIPSE",
     [] {
       KaDbEllipsePtr p = KaDbEllipse::createObject();
       // Perpendicular to the normal, as an ellipse's major axis must be, and scaled to length 3.
       const KaGeVector3d major = KaGeVector3d(0, 0, 1).crossProduct(kTilted).normal() * 3.0;
       // The result is checked inside the factory so that a refused definition is reported here
       // and not as an unexplained mismatch after a read.
       EXPECT_EQ(p->set({1, 2, 3}, kTilted, major, 0.4, 0.5, 4.0), eOk);
       return KaDbEntityPtr(p);
     },
     [](const KaDbEntity* a, const KaDbEntity* b) {
       const auto *x = as<KaDbEllipse>(a), *y = as<KaDbEllipse>(b);
       return kaNear(x->center(), y->center()) && kaNear(x->majorAxis(), y->majorAxis()) &&
              kaNear(x->normal(), y->normal()) && kaNear(x->radiusRatio(), y->radiusRatio()) &&
              kaNear(x->startParam(), y->startParam()) && kaNear(x->endParam(), y->endParam());
     }},
};

// Gives the suite its name; the database m_pDb that later tests use is inherited from the base
// fixture.
class EntityClasses : public KaEntityClassTest
{
};

TEST_F(EntityClasses, RoundTripInEveryVersionAndBothForms)
{
  // The list serves DWG too, with R10 and R12 left out there. Each row thus makes ten DXF trips,
  // and sixteen DWG trips from the eight remaining versions times two filer kinds.
  const KaDb::DwgVersion dxfVersions[] = {KaDb::kDHL_R10,  KaDb::kDHL_R12,  KaDb::kDHL_R13,  KaDb::kDHL_R14,
                                          KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010,
                                          KaDb::kDHL_2013, KaDb::kDHL_2018};
  std::vector<Row> rows(std::begin(kRows), std::end(kRows));
  rows.insert(rows.end(), std::begin(kMoreRows), std::end(kMoreRows));
  for (const Row& row : rows)
  {
    KaDbEntityPtr pSource = row.make();
    // A reader that stored nothing would leave exactly this fresh object. It has to compare
    // unequal to the source, or the comparisons below would pass without proving anything.
    EXPECT_FALSE(row.same(pSource.get(), fresh(pSource.get()).get())) << row.name << ": a field left at its default";
    for (KaDb::DwgVersion version : dxfVersions)
    {
      // R10 and R12 go through the R12 form of DXF below and skip the DWG part.
      if (version >= KaDb::kDHL_R13)
        for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
        {
          // Version and filer kind are set before the write, because the same filer then serves
          // the read and both sides must see the same settings.
          KaMemoryDwgFiler dwg;
          dwg.setVersion(version);
          dwg.setFilerType(type);
          pSource->dwgOutFields(&dwg);
          KaDbEntityPtr pDwg = fresh(pSource.get());
          // Writing leaves the position at the end; without going back the read would start past
          // the data.
          dwg.rewind();
          EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << row.name << " " << version;
          // Equal fields do not show that the reader consumed everything. Stopping short would put
          // whatever follows in a longer stream out of step, so the final position must be the
          // byte count.
          EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << row.name << " " << version << ": DWG left unread";
          EXPECT_TRUE(row.same(pSource.get(), pDwg.get())) << row.name << " DWG " << version << " filer " << type;
        }
      // True for R10 and R12. It chooses the pair of R12 methods for both directions; mixing the
      // forms would hand a reader groups laid out for the other one.
      const bool r12 = version <= KaDb::kDHL_R12;
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      r12 ? pSource->dxfOutFields_R12(&dxf) : pSource->dxfOutFields(&dxf);
      KaDbEntityPtr pDxf = fresh(pSource.get());
      EXPECT_EQ(r12 ? pDxf->dxfInFields_R12(&dxf) : pDxf->dxfInFields(&dxf), eOk) << row.name << " " << version;
      EXPECT_TRUE(dxf.atEOF()) << row.name << " " << version << ": DXF left unread";
      EXPECT_TRUE(row.same(pSource.get(), pDxf.get())) << row.name << " DXF " << version;
      bool marker = false;
      for (const auto& g : dxf.groups)
        marker = marker || g.code == 100;
      // Group 100 is the subclass marker. The R12 form must contain none and the newer form at
      // least one, which confirms that the writer really used the form asked for.
      EXPECT_EQ(marker, !r12) << row.name << " " << version;
    }
  }
}

// The code a read ends with, thrown or returned.
KaResult readOutcome(KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  // Short data may surface as an exception from deep inside a read or as a returned status.
  // Folding both into one code lets the cut tests use a single expectation. Exceptions of other
  // types are not caught and still fail the test.
  try
  {
    return pEntity->dwgInFields(pFiler);
  }
  catch (const KaError& e)
  {
    return e.code();
  }
}

// A file's bit stream hands itself to the readers, which take its values without a virtual call each:
// every class comes back whole and read to its end in every version, and its data cut short anywhere
// (inside the loaded bytes or at the end of the bytes) fails as improperly read.
TEST_F(EntityClasses, FileBitStreamReadsEveryClassWholeAndRefusesItCutShort)
{
  std::vector<Row> rows(std::begin(kRows), std::end(kRows));
  rows.insert(rows.end(), std::begin(kMoreRows), std::end(kMoreRows));
  // This row and INSERT are added to the local vector, so they run in this test and not in the
  // round trip above.
  rows.push_back({"LWPOLYLINE",
                  [] {
                    KaDbPolylinePtr p = KaDbPolyline::createObject();
                    // One positive bulge, one left at its default and one negative, so lost signs
                    // and bulges attached to the wrong vertex are noticed.
                    p->addVertexAt(0, KaGePoint2d(0, 0), 0.5);
                    p->addVertexAt(1, KaGePoint2d(2, 1));
                    p->addVertexAt(2, KaGePoint2d(3, -1), -0.25);
                    p->setClosed(true);
                    p->setElevation(1.5);
                    p->setNormal(kTilted);
                    return KaDbEntityPtr(p);
                  },
                  [](const KaDbEntity* a, const KaDbEntity* b) {
                    const auto *x = as<KaDbPolyline>(a), *y = as<KaDbPolyline>(b);
                    bool same = x->numVerts() == y->numVerts() && x->isClosed() == y->isClosed() &&
                                kaNear(x->elevation(), y->elevation()) && kaNear(x->normal(), y->normal());
                    // The result already holds that both vertex counts are equal, so an index
                    // valid for the first polyline is valid for the second.
                    for (unsigned i = 0; same && i < x->numVerts(); ++i)
                    {
                      KaGePoint2d p, q;
                      double u = 0, v = 0;
                      x->getPointAt(i, p);
                      y->getPointAt(i, q);
                      x->getBulgeAt(i, u);
                      y->getBulgeAt(i, v);
                      // Bulges are compared exactly, without a tolerance: the stream has to give
                      // back the very same double.
                      same = p == q && u == v;
                    }
                    return same;
                  }});
  rows.push_back({"INSERT",
                  [] {
                    // No block is assigned, so the row covers the placement of the reference and
                    // nothing about what it refers to.
                    KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
                    p->setPosition({1, -2, 3});
                    // Three different factors, none of them 1, so exchanged axes or a factor taken
                    // for the default are seen.
                    p->setScaleFactors(KaGeScale3d(2, 3, 4));
                    p->setRotation(0.5);
                    p->setNormal(kTilted);
                    return KaDbEntityPtr(p);
                  },
                  [](const KaDbEntity* a, const KaDbEntity* b) {
                    const auto *x = as<KaDbBlockReference>(a), *y = as<KaDbBlockReference>(b);
                    const KaGeScale3d s = x->scaleFactors(), t = y->scaleFactors();
                    return kaNear(x->position(), y->position()) && s.sx == t.sx && s.sy == t.sy && s.sz == t.sz &&
                           kaNear(x->rotation(), y->rotation()) && kaNear(x->normal(), y->normal());
                  }});
  for (const Row& row : rows)
  {
    KaDbEntityPtr pSource = row.make();
    // The versions whose forms differ for these classes.
    for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2013, KaDb::kDHL_2018})
    {
      KaBinaryData data;
      // The count is in bits, since the fields need not end on a byte boundary. It is the position
      // a complete read must reach and the upper limit of both cut loops.
      const KaUInt64 bits = kaWriteFileFields(pSource.get(), version, data);
      KaStaticRxObject<KaFileDwgStream> in;
      in.version = version;
      in.openR(&data);
      // Readers take the direct path only if the stream hands itself out. Without this the checks
      // below could pass through the ordinary virtual reads and say nothing about the direct ones.
      ASSERT_EQ(in.bitStream(), &in);
      KaDbEntityPtr pBack = fresh(pSource.get());
      EXPECT_EQ(pBack->dwgInFields(&in), eOk) << row.name << " " << version;
      EXPECT_EQ(in.tell(), bits) << row.name << " " << version << ": left unread";
      EXPECT_TRUE(row.same(pSource.get(), pBack.get())) << row.name << " " << version;
      // Tries each length from nothing up to one bit less than the whole. The number of reads
      // grows with the size of the data and so does the length of each, so a large row makes this
      // loop slow.
      for (KaUInt64 cut = 0; cut < bits; ++cut)
      {
        in.openR(&data);
        // The end is set after opening, which has put the stream back at the start. The bytes
        // beyond the limit are still in the buffer, so the reader has to respect the limit and not
        // the buffer's size.
        in.limitR(cut);
        // Each attempt gets a new entity, so nothing a failed read left behind can influence the
        // next.
        EXPECT_EQ(readOutcome(fresh(pSource.get()).get(), &in), eDwgObjectImproperlyRead)
            << row.name << " " << version << " cut at bit " << cut;
      }
      // Covers the lengths in whole bytes that cannot hold all the bits. With 19 bits these are 0,
      // 1 and 2 bytes; 3 bytes would be enough and end the loop.
      for (KaUInt64 nBytes = 0; nBytes * 8 < bits; ++nBytes)
      {
        // Here the buffer itself ends early, unlike the limit inside a full buffer above.
        KaBinaryData part;
        for (KaUInt64 i = 0; i < nBytes; ++i)
          part.append(data[static_cast<KaBinaryData::size_type>(i)]);
        in.openR(&part);
        EXPECT_EQ(readOutcome(fresh(pSource.get()).get(), &in), eDwgObjectImproperlyRead)
            << row.name << " " << version << " cut at byte " << nBytes;
      }
    }
  }
}

// Filers that are not bit streams hand none out: their values keep the virtual reads.
TEST_F(EntityClasses, OnlyBitStreamsHandThemselvesOut)
{
  KaMemoryDwgFiler memory;
  EXPECT_EQ(memory.bitStream(), nullptr);
  EXPECT_EQ(kaDwgStreamOf(&memory), nullptr);
  KaStaticRxObject<KaFileDwgStream> stream;
  EXPECT_EQ(kaDwgStreamOf(&stream), &stream);
}
} // namespace

namespace
{
// The common groups before the class's marker reach the entity's part, the class's after it.
TEST_F(EntityClasses, CommonGroupsBeforeTheMarkerAreTheEntitys)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setDatabase(m_pDb);
  dxf.wrSubclassMarker(KaString(L"AcDbEntity"));
  dxf.wrName(8, KaString(L"0"));
  // Colour 0 differs from the default of 256, by layer, so finding 0 afterwards proves that the
  // group was read.
  dxf.wrInt16(62, 0);
  dxf.wrSubclassMarker(KaString(L"AcDbLine"));
  dxf.wrDouble(39, 2.0, -1);
  dxf.wrPoint3d(10, KaGePoint3d(1, 2, 3), -1);
  dxf.wrPoint3d(11, KaGePoint3d(4, 5, 6), -1);
  KaDbLinePtr p = KaDbLine::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  // Set by a group ahead of the line's marker, while thickness and end point come from groups
  // behind it; together they show that neither part swallowed the other's groups.
  EXPECT_EQ(p->colorIndex(), 0);
  EXPECT_EQ(p->thickness(), 2.0);
  EXPECT_TRUE(kaNear(p->endPoint(), KaGePoint3d(4, 5, 6)));
}
} // namespace

namespace
{
// The read state of the commonest classes lives on the reading thread's stack, not in every record: a read
// in a read keeps each apart, and none is left once the reads end.
TEST_F(EntityClasses, ReadStatesKeptApartEndWithTheirReads)
{
  KaDbLinePtr pOuter = KaDbLine::createObject();
  KaDbLinePtr pInner = KaDbLine::createObject();
  {
    // Each scope ties a state to one implementation object for as long as the scope lives. The
    // sections differ, 1 and 0, so that the lookups below can tell the frames apart.
    KaDbDxfReadApartScope<KaDbLineImpl> outer(KaDbLineImpl::getImpl(pOuter.get()), KaDbDxfReadState{1, pOuter.get()});
    KaDbDxfReadApartScope<KaDbLineImpl> inner(KaDbLineImpl::getImpl(pInner.get()), KaDbDxfReadState{0, pInner.get()});
    // The outer state has to be found by its object although the inner frame was opened later.
    EXPECT_EQ(kadbDxfReadApartState(KaDbLineImpl::getImpl(pOuter.get())).pObject, pOuter.get());
    EXPECT_EQ(kadbDxfReadApartState(KaDbLineImpl::getImpl(pOuter.get())).section, 1);
    EXPECT_EQ(kadbDxfReadApartState(KaDbLineImpl::getImpl(pInner.get())).section, 0);
  }
  EXPECT_EQ(kadbDxfReadFrames(), nullptr);
  // With no frame for the object the lookup still answers, giving section -1, which is distinct
  // from both sections used above.
  EXPECT_EQ(kadbDxfReadApartState(KaDbLineImpl::getImpl(pOuter.get())).section, -1);
  // The same must hold when the frames are opened by real reads, in the newer form and in the R12
  // form.
  for (const bool r12 : {false, true})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(r12 ? KaDb::kDHL_R12 : KaDb::kDHL_2018);
    dxf.setDatabase(m_pDb);
    if (!r12)
      dxf.wrSubclassMarker(KaString(L"AcDbLine"));
    dxf.wrPoint3d(10, KaGePoint3d(1, 2, 3), -1);
    dxf.wrPoint3d(11, KaGePoint3d(4, 5, 6), -1);
    KaDbLinePtr p = KaDbLine::createObject();
    ASSERT_EQ(r12 ? p->dxfInFields_R12(&dxf) : p->dxfInFields(&dxf), eOk) << r12;
    EXPECT_TRUE(kaNear(p->endPoint(), KaGePoint3d(4, 5, 6))) << r12;
    EXPECT_EQ(kadbDxfReadFrames(), nullptr) << r12;
  }
}

// So do the classes read by paths of their own (a dimension's R12 groups, an attribute's text groups among
// its own): their values land in both forms and no frame is left.
TEST_F(EntityClasses, ReadStatesKeptApartByEveryReadingPath)
{
  for (const bool r12 : {false, true})
  {
    KaMemoryDxfFiler dimension;
    dimension.setVersion(r12 ? KaDb::kDHL_R12 : KaDb::kDHL_2018);
    dimension.setDatabase(m_pDb);
    if (!r12)
      dimension.wrSubclassMarker(KaString(L"AcDbDimension"));
    dimension.wrPoint3d(10, KaGePoint3d(0, 5, 0), -1);
    // The value 0 in group 70 is the rotated type, matching the class that reads it.
    dimension.wrInt16(70, 0);
    if (!r12)
      dimension.wrSubclassMarker(KaString(L"AcDbAlignedDimension"));
    // Groups 13 and 14 are the extension line origins. In the newer form they follow the second
    // marker; in R12 they come straight after the common dimension groups, in one unmarked run.
    dimension.wrPoint3d(13, KaGePoint3d(1, 2, 0), -1);
    dimension.wrPoint3d(14, KaGePoint3d(7, 2, 0), -1);
    KaDbRotatedDimensionPtr pDimension = KaDbRotatedDimension::createObject();
    ASSERT_EQ(r12 ? pDimension->dxfInFields_R12(&dimension) : pDimension->dxfInFields(&dimension), eOk) << r12;
    EXPECT_TRUE(kaNear(pDimension->xLine1Point(), KaGePoint3d(1, 2, 0))) << r12;
    EXPECT_TRUE(kaNear(pDimension->xLine2Point(), KaGePoint3d(7, 2, 0))) << r12;
    EXPECT_EQ(kadbDxfReadFrames(), nullptr) << r12;

    KaMemoryDxfFiler attribute;
    attribute.setVersion(r12 ? KaDb::kDHL_R12 : KaDb::kDHL_2018);
    attribute.setDatabase(m_pDb);
    if (!r12)
      attribute.wrSubclassMarker(KaString(L"AcDbText"));
    attribute.wrPoint3d(10, KaGePoint3d(3, 4, 0), -1);
    attribute.wrDouble(40, 2.5, -1);
    attribute.wrString(1, KaString(L"value"));
    if (!r12)
      attribute.wrSubclassMarker(KaString(L"AcDbAttribute"));
    // Group 2 is the tag and group 70 holds the flags, with 1 for invisible. In R12 no marker
    // separates them from the text groups, so the attribute must pick out its own codes and pass
    // the others on to the text.
    attribute.wrString(2, KaString(L"TAG"));
    attribute.wrInt16(70, 1);
    KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
    ASSERT_EQ(r12 ? pAttribute->dxfInFields_R12(&attribute) : pAttribute->dxfInFields(&attribute), eOk) << r12;
    EXPECT_EQ(pAttribute->tag(), KaString(L"TAG")) << r12;
    EXPECT_EQ(pAttribute->textString(), KaString(L"value")) << r12;
    EXPECT_TRUE(pAttribute->isInvisible()) << r12;
    EXPECT_EQ(pAttribute->height(), 2.5) << r12;
    EXPECT_EQ(kadbDxfReadFrames(), nullptr) << r12;
  }
}
} // namespace

namespace
{
// Left on the baseline has no alignment point; justified text read without one takes its position.
TEST_F(EntityClasses, TextAlignmentRules)
{
  KaDbTextPtr p = KaDbText::createObject();
  p->setPosition({1, 2, 0});
  p->setTextString(L"x");
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  // A new text is left-aligned on the baseline, so group 11, the alignment point, must not be
  // written at all.
  for (const auto& g : dxf.groups)
    EXPECT_NE(g.code, 11);

  KaMemoryDxfFiler justified;
  justified.setVersion(KaDb::kDHL_R12);
  justified.wrPoint3d(10, KaGePoint3d(4, 5, 0), -1);
  justified.wrString(1, KaString(L"y"));
  // Value 2 is right-justified. No group 11 follows, so the alignment point has to come from the
  // position (4, 5, 0).
  justified.wrInt16(72, 2);
  KaDbTextPtr q = KaDbText::createObject();
  ASSERT_EQ(q->dxfInFields_R12(&justified), eOk);
  EXPECT_EQ(q->horizontalMode(), KaDb::kTextRight);
  EXPECT_TRUE(kaNear(q->alignmentPoint(), {4, 5, 0}));

  // Aligned, middle and fit stand on the baseline.
  q->setVerticalMode(KaDb::kTextTop);
  // Top was set first so that there is something to reset: choosing fit must put the vertical mode
  // back to the baseline by itself.
  q->setHorizontalMode(KaDb::kTextFit);
  EXPECT_EQ(q->verticalMode(), KaDb::kTextBase);
}
} // namespace

// The save conversion leaves closed only entities of classes marked as having nothing to convert, and only
// for versions that keep their data as it is; a class without the mark (a new one, say) is converted.
TEST_F(EntityClasses, SaveConversionSkipsOnlyMarkedClassesOfNewerVersions)
{
  // The pointers are temporaries and are gone when each statement ends, so the three entities are
  // closed when they are asked about; the last check shows that an open one gets no such answer.
  const KaDbObjectId line = m_pDb->addKaDbObject(KaDbLine::createObject());
  const KaDbObjectId ellipse = m_pDb->addKaDbObject(KaDbEllipse::createObject());
  const KaDbObjectId ray = m_pDb->addKaDbObject(KaDbRay::createObject());
  const struct
  {
    KaDbObjectId id;
    KaDb::DwgVersion version;
    bool asIs;
  } cases[] = {{line, KaDb::kDHL_2018, true},     {line, KaDb::kDHL_2004, true},
               {line, KaDb::kDHL_2000, false},    {ellipse, KaDb::kDHL_2018, false},
               {ray, KaDb::kDHL_2018, false}};
  // A non-null result means the entity may be saved without being opened. For the line the
  // boundary falls between 2000, which needs the conversion, and 2004, which does not.
  for (const auto& c : cases)
    EXPECT_EQ(kadbEntitySavedAsIs(c.id, m_pDb.get(), KaDb::kDxf, c.version) != nullptr, c.asIs)
        << c.id.objectClass()->name().c_str() << " " << c.version;
  // Being open for reading is already enough to refuse, so this pointer has to stay alive across
  // the check.
  KaDbObjectPtr pOpen = line.safeOpenObject(KaDb::kForRead);
  EXPECT_EQ(kadbEntitySavedAsIs(line, m_pDb.get(), KaDb::kDxf, KaDb::kDHL_2018), nullptr) << "an open entity";
}

// A light polyline is left closed only while it has no R12 form to come back from.
TEST_F(EntityClasses, SaveConversionSkipsALightPolylineOnlyOutOfItsR12Form)
{
  const KaDbObjectId polyline = m_pDb->addKaDbObject(KaDbPolyline::createObject());
  // The null result says that the polyline is converted in place and not replaced by another
  // object. The pointer closes at the end of the lambda; left open, the entity would be refused
  // for that reason and the checks below would prove nothing.
  auto convert = [&](KaDb::DwgVersion version) {
    KaDbObjectId replacement;
    bool exchangeXData = true;
    KaDbObjectPtr p = polyline.safeOpenObject(KaDb::kForWrite);
    EXPECT_TRUE(p->decomposeForSave(version, replacement, exchangeXData).isNull());
  };
  // Asks about 2018 each time, so a changed answer comes from the state of the polyline and not
  // from the target version.
  auto asIs = [&] { return kadbEntitySavedAsIs(polyline, m_pDb.get(), KaDb::kDxf, KaDb::kDHL_2018) != nullptr; };
  EXPECT_TRUE(asIs()) << "as made";
  convert(KaDb::kDHL_R12);
  EXPECT_FALSE(asIs()) << "in its R12 form";
  convert(KaDb::kDHL_2018);
  EXPECT_TRUE(asIs()) << "back from it";
}
