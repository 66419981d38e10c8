/*
 * Checks a block's spatial filter: its definition and clip planes, its DXF and DWG forms, the
 * inverted clip, its volume tests and the box measured for its owner. Many tests fill a memory
 * filer by hand or from a filter, read it into a new object and compare the two. An inverted clip
 * is turned into a keyhole polygon for a file, with a record beside it from which loading restores
 * the short boundary. The later tests turn to the volume helpers, the spatial index's DXF data and
 * the extents calculator.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbIndexFilterManager.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"
#include "KaDbSpatialFilter.h"
#include "KaDbSpatialFilterImpl.h"
#include "KaDbSpatialIndex.h"
#include "KaGiFastExtCalcForSpatialFilter.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaSiVolume.h"

#include <cmath>

namespace
{
using Points = KaArray<KaGePoint2d>;

Points points(std::initializer_list<KaGePoint2d> list)
{
  Points out;
  for (const KaGePoint2d& p : list)
    out.append(p);
  return out;
}

KaDbSpatialFilterPtr newFilter()
{
  return KaDbSpatialFilter::createObject();
}

// The groups of a spatial filter after its markers: count, points, normal, origin, flags, distances and
// the 24 values of the two transforms (the inverse block transform translates by 7, the clip one by -2).
void writeFilterGroups(KaMemoryDxfFiler& dxf, bool frontOn, bool backOn, int extraPoints = 0)
{
  // The count stays at 2 whatever extraPoints is, so a caller can write more points than
  // announced. A distance group is written only when its flag is 1.
  dxf.wrSubclassMarker(L"AcDbFilter");
  dxf.wrSubclassMarker(L"AcDbSpatialFilter");
  dxf.wrInt16(70, 2);
  dxf.wrPoint2d(10, KaGePoint2d(1, 2), -1);
  dxf.wrPoint2d(10, KaGePoint2d(3, 4), -1);
  for (int i = 0; i < extraPoints; ++i)
    dxf.wrPoint2d(10, KaGePoint2d(9, 9), -1);
  dxf.wrVector3d(210, KaGeVector3d(0, 0, 1), -1);
  dxf.wrPoint3d(11, KaGePoint3d(0, 0, 0), -1);
  dxf.wrInt16(71, 1);
  dxf.wrInt16(72, frontOn ? 1 : 0);
  if (frontOn)
    dxf.wrDouble(40, 5.0, -1);
  dxf.wrInt16(73, backOn ? 1 : 0);
  if (backOn)
    dxf.wrDouble(41, -6.0, -1);
  // Each transform is three rows of four values, with the translation in the last column of each
  // row. They share group code 40 with the front distance, so a reader can tell them apart only by
  // the flag in group 72 and by order.
  for (double translation : {7.0, -2.0})
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        dxf.wrDouble(40, c == 3 ? translation : (r == c ? 1.0 : 0.0), -1);
}
} // namespace

class SpatialFilter : public KaCoreTest
{
};

TEST_F(SpatialFilter, ADistanceOfNoClipLeavesItsPlaneOff)
{
  const struct
  {
    double front, back;
    bool frontOn, backOn;
  } cases[] = {{KaDbSpatialFilter::kNoClip, KaDbSpatialFilter::kNoClip, false, false},
               {3.0, KaDbSpatialFilter::kNoClip, true, false},
               {KaDbSpatialFilter::kNoClip, -2.0, false, true},
               {0.0, 0.0, true, true}};
  for (const auto& c : cases)
  {
    KaDbSpatialFilterPtr p = newFilter();
    p->setDefinition(points({{0, 0}, {1, 1}}), KaGeVector3d::kZAxis, 4.0, c.front, c.back, true);
    EXPECT_EQ(p->frontClipEnabled(), c.frontOn);
    EXPECT_EQ(p->backClipDistEnabled(), c.backOn);
    Points got;
    KaGeVector3d normal;
    double elevation = 0, front = 0, back = 0;
    bool enabled = false;
    p->getDefinition(got, normal, elevation, front, back, enabled);
    EXPECT_EQ(elevation, 4.0);
    EXPECT_EQ(front, c.front); // the stored distance also when its plane is off
    EXPECT_EQ(back, c.back);
    EXPECT_TRUE(enabled);
  }
}

TEST_F(SpatialFilter, TransformsReadRightWithAndWithoutAFrontDistance)
{
  // Without a front distance the first group 40 already belongs to a matrix. Taking it for the
  // distance would shift all the values after it by one, and the translations 7 and -2 would land
  // in other cells.
  for (bool frontOn : {true, false})
    for (bool backOn : {true, false})
    {
      KaMemoryDxfFiler dxf;
      writeFilterGroups(dxf, frontOn, backOn);
      KaDbSpatialFilterPtr p = newFilter();
      ASSERT_EQ(p->dxfInFields(&dxf), eOk);
      KaGeMatrix3d inverseBlock, clip;
      kaDbGetSpatialFilterMatrices(p.get(), inverseBlock, clip);
      EXPECT_EQ(inverseBlock(0, 3), 7.0) << frontOn << backOn;
      EXPECT_EQ(clip(2, 3), -2.0) << frontOn << backOn;
      EXPECT_EQ(clip(1, 1), 1.0);
      EXPECT_EQ(p->frontClipDist(), frontOn ? 5.0 : KaDbSpatialFilter::kNoClip);
      EXPECT_EQ(p->backClipDist(), backOn ? -6.0 : KaDbSpatialFilter::kNoClip);
      // The reader must have taken every group, with none left over and none read past the end.
      EXPECT_EQ(dxf.position(), dxf.groups.size());
    }
}

TEST_F(SpatialFilter, MorePointsThanTheCountIsRefused)
{
  KaMemoryDxfFiler dxf;
  // Three points are written against a count of 2. The third is refused with an exception, not
  // with a result code.
  writeFilterGroups(dxf, false, false, 1);
  KaDbSpatialFilterPtr p = newFilter();
  EXPECT_THROW(p->dxfInFields(&dxf), KaError_InvalidIndex);
}

TEST_F(SpatialFilter, OtherGroupsBetweenTheMarkersAreDropped)
{
  KaMemoryDxfFiler dxf;
  dxf.wrSubclassMarker(L"AcDbFilter");
  // This 70 comes before the spatial filter's own marker, so its 99 must not be taken for the
  // point count.
  dxf.wrInt16(70, 99);
  dxf.wrString(1, L"stray");
  KaMemoryDxfFiler rest;
  writeFilterGroups(rest, false, false);
  // The first group of the second filer is left out because the AcDbFilter marker has already been
  // written above.
  dxf.groups.insert(dxf.groups.end(), rest.groups.begin() + 1, rest.groups.end());
  KaDbSpatialFilterPtr p = newFilter();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  Points got;
  p->boundary(got);
  EXPECT_EQ(got.length(), 2u);
}

TEST_F(SpatialFilter, WrittenFormShowsTheEmptyFilterPartThenItsOwn)
{
  KaDbSpatialFilterPtr p = newFilter();
  p->setDefinition(points({{0, 0}, {2, 1}}), KaGeVector3d::kZAxis, 0.0, 1.0, KaDbSpatialFilter::kNoClip, true);
  KaMemoryDxfFiler dxf;
  dxf.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&dxf);
  std::vector<int> codes;
  for (const auto& g : dxf.groups)
    codes.push_back(g.code);
  // Two markers, the count, two points, normal, origin, the flags and the front distance. Group 73
  // is followed by no 41 because the back plane is off. The 24 values of the transforms then bring
  // the list to 35 codes.
  std::vector<int> want = {100, 100, 70, 10, 10, 210, 11, 71, 72, 40, 73};
  want.insert(want.end(), 24, 40);
  // Ahead of the filter's markers come the object's common groups.
  ASSERT_GE(codes.size(), want.size());
  // Only the tail is compared, so the number of common groups ahead of it does not matter.
  EXPECT_EQ(std::vector<int>(codes.end() - static_cast<long>(want.size()), codes.end()), want);
  EXPECT_EQ(dxf.groups[codes.size() - want.size()].text, KaString(L"AcDbFilter"));
}

TEST_F(SpatialFilter, OnlyInMemoryCopiesCarryTheInvertedClip)
{
  // The file form leaves the inversion out, while the copy and undo forms keep it, so copying or
  // undoing does not lose it. Reading succeeds in all three cases.
  for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler, KaDb::kUndoFiler})
  {
    KaDbSpatialFilterPtr p = newFilter();
    p->setDefinition(points({{0, 0}, {4, 0}, {2, 3}}), KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip,
                     KaDbSpatialFilter::kNoClip, true);
    p->setFilterInverted(true);
    KaMemoryDwgFiler dwg;
    dwg.setFilerType(type);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbSpatialFilterPtr back = newFilter();
    ASSERT_EQ(back->dwgInFields(&dwg), eOk);
    EXPECT_EQ(back->isFilterInverted(), type != KaDb::kFileFiler);

    KaMemoryDxfFiler dxf;
    dxf.setFilerType(type);
    p->dxfOutFields(&dxf);
    // In DXF the inversion shows as group 290, which must be missing from the file form.
    bool has290 = false;
    for (const auto& g : dxf.groups)
      has290 = has290 || g.code == 290;
    EXPECT_EQ(has290, type != KaDb::kFileFiler);
  }
}

TEST_F(SpatialFilter, KeyholeOfARectangleHasElevenPointsAndKeepsAllCorners)
{
  const struct
  {
    KaGePoint2d a, b;
  } rectangles[] = {{{1, 1}, {3, 2}}, {{9, 1}, {7, 2}}, {{1, 9}, {2, 7}}, {{2, 8.5}, {5, 5}}};
  // The corners come in differing order, such as x falling from 9 to 7 or y from 9 to 7, and the
  // rectangles lie near different sides of the outer one.
  for (const auto& r : rectangles)
  {
    Points out;
    ASSERT_TRUE(kadbComputeInvertedClip(points({r.a, r.b}), KaGePoint2d(0, 0), KaGePoint2d(10, 10), out));
    // The two rectangles have eight corners between them, so three more points serve the slit. A
    // triangle gives 10 in the same way, which the save test below relies on.
    ASSERT_EQ(out.length(), 11u);
    // Every corner of the boundary and of the outer rectangle is a vertex of the keyhole.
    for (const KaGePoint2d& corner : {KaGePoint2d(r.a.x, r.a.y), KaGePoint2d(r.a.x, r.b.y), KaGePoint2d(r.b.x, r.a.y),
                                      KaGePoint2d(r.b.x, r.b.y), KaGePoint2d(0, 0), KaGePoint2d(0, 10),
                                      KaGePoint2d(10, 10), KaGePoint2d(10, 0)})
      EXPECT_TRUE(out.contains(corner)) << corner.x << "," << corner.y;
    // The slit: two segments 8e-5 apart, running from the boundary to the outer rectangle.
    double area = 0.0;
    // Shoelace sum: twice the signed area, hence the halving below and fabs for either winding.
    // The index wraps round so that the last edge closes the polygon.
    for (unsigned i = 0; i < out.length(); ++i)
    {
      const KaGePoint2d& p = out.at(i);
      const KaGePoint2d& q = out.at((i + 1) % out.length());
      area += p.x * q.y - q.x * p.y;
    }
    const double boundaryArea = std::fabs((r.b.x - r.a.x) * (r.b.y - r.a.y));
    // For the first rectangle 100 - 2 = 98 is expected. The slit takes a little off as well: even
    // at a length of 10 it is 8e-5 * 10 = 8e-4, which is within the tolerance of 1e-3.
    EXPECT_NEAR(std::fabs(area) / 2.0, 100.0 - boundaryArea, 1e-3);
  }
}

TEST_F(SpatialFilter, ABoundaryOfOnePointIsNotInverted)
{
  KaDbSpatialFilterPtr p = newFilter();
  p->setDefinition(points({{1, 1}}), KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip, KaDbSpatialFilter::kNoClip,
                   true);
  p->setFilterInverted(true);
  // Asking for the clip polygon must fall back to the boundary as given, because one point
  // encloses nothing that could be cut out.
  EXPECT_EQ(p->clipPolygon().length(), 1u);
  EXPECT_TRUE(KaDbSpatialFilterImpl::getImpl(p.get())->m_invertedPoints.isEmpty());
}

TEST_F(SpatialFilter, ExtentsAndBoundsWithoutClipPlanes)
{
  KaDbSpatialFilterPtr p = newFilter();
  // Without a definition there is no boundary to measure, and the call throws.
  EXPECT_THROW(p->clipExtents(), KaError);
  p->setDefinition(points({{1, 2}, {5, 4}}), KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip,
                   KaDbSpatialFilter::kNoClip, true);
  const KaGeExtents3d e = p->clipExtents();
  EXPECT_EQ(e.minPoint().z, -1e300);
  EXPECT_EQ(e.maxPoint().z, 1e300);
  KaGeExtents3d bounds;
  p->queryBounds(bounds);
  // A missing plane is reported as 1e300 by clipExtents but as 1e10 by queryBounds; x and y come
  // from the boundary in both.
  EXPECT_EQ(bounds.minPoint().z, -1e10);
  EXPECT_EQ(bounds.maxPoint().x, 5.0);
  // The planes take no part; touching counts as meeting.
  EXPECT_TRUE(p->clipVolumeIntersectsExtents(KaGeExtents3d(KaGePoint3d(2, 3, 1e6), KaGePoint3d(3, 3.5, 2e6))));
  // This box shares just the corner (5, 4) with the boundary. The next one starts at x = 6, past
  // the boundary's largest x of 5.
  EXPECT_TRUE(p->clipVolumeIntersectsExtents(KaGeExtents3d(KaGePoint3d(5, 4, 0), KaGePoint3d(6, 6, 0))));
  EXPECT_FALSE(p->clipVolumeIntersectsExtents(KaGeExtents3d(KaGePoint3d(6, 0, 0), KaGePoint3d(7, 1, 0))));
}

TEST_F(SpatialFilter, ItsIndexIsTheSpatialIndex)
{
  EXPECT_EQ(newFilter()->indexClass(), KaDbSpatialIndex::desc());
  // The base filter class is abstract to the run-time: its descriptor creates nothing.
  EXPECT_TRUE(KaDbFilter::desc()->create().isNull());
}

namespace
{
// Holds an insert in model space whose filter is an inverted triangle. The tests call the save and
// load steps on the filter's implementation directly, so no file is written.
class InvertedClipSave : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(true);
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(m_pDb->getModelSpaceId());
    pModel->appendKaDbEntity(pInsert.get());
    m_insertId = pInsert->objectId();
    m_pFilter = KaDbSpatialFilter::createObject();
    KaDbIndexFilterManager::addFilter(pInsert.get(), m_pFilter.get());
    m_pFilter->setDefinition(points({{0, 0}, {4, 0}, {2, 3}}), KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip,
                             KaDbSpatialFilter::kNoClip, true);
    m_pFilter->setFilterInverted(true);
  }
  // Released in the reverse order of SetUp: the filter belongs to the database, so its pointer
  // goes first, then the database, then the base fixture.
  void TearDown() override
  {
    m_pFilter.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbSpatialFilterImpl* impl() { return KaDbSpatialFilterImpl::getImpl(m_pFilter.get()); }
  // A filter without an extension dictionary counts as having no record. openObject and the null
  // check let that case answer false.
  bool hasRecord()
  {
    KaDbDictionaryPtr pExt =
        KaDbDictionary::cast(m_pFilter->extensionDictionary().openObject(KaDb::kForRead).get());
    return !pExt.isNull() && pExt->has(KaString(L"ACAD_XREC_ROUNDTRIP"));
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbSpatialFilterPtr m_pFilter;
  KaDbObjectId m_insertId;
};
} // namespace

TEST_F(InvertedClipSave, TheFileGetsTheKeyholeAndARecordThatBringsTheClipBack)
{
  m_host.roundTrip = true;
  // True tells that the save had something to replace. The keyhole goes into m_fileBoundary, apart
  // from m_points, so saving does not alter the object in memory.
  ASSERT_TRUE(impl()->decomposeObject(m_pFilter.get(), KaDb::kDwg, KaDb::kDHL_2018));
  EXPECT_TRUE(hasRecord());
  // Three corners of the triangle and seven more points for the outer rectangle and the slit.
  EXPECT_EQ(impl()->m_fileBoundary.length(), 10u);
  EXPECT_EQ(impl()->m_points.length(), 3u) << "the object keeps its boundary";
  // As a file brings it back: the keyhole as the boundary, not inverted.
  impl()->m_points = impl()->m_fileBoundary;
  impl()->m_inverted = false;
  // The boundary is still the keyhole that was saved, so the record applies: the three points and
  // the inversion come back.
  impl()->composeForLoad(m_pFilter.get(), KaDb::kDwg, KaDb::kDHL_2018);
  EXPECT_TRUE(m_pFilter->isFilterInverted());
  EXPECT_EQ(impl()->m_points.length(), 3u);
}

TEST_F(InvertedClipSave, AStaleRecordGoesAndLeavesAPlainClip)
{
  m_host.roundTrip = true;
  ASSERT_TRUE(impl()->decomposeObject(m_pFilter.get(), KaDb::kDwg, KaDb::kDHL_2018));
  // Another program changed the boundary without knowing the record.
  impl()->m_points = points({{0, 0}, {5, 5}});
  impl()->m_inverted = false;
  // The boundary no longer matches the saved keyhole. The record is removed and the two new points
  // stay as a plain clip, since restoring the triangle would undo the other program's change.
  impl()->composeForLoad(m_pFilter.get(), KaDb::kDwg, KaDb::kDHL_2018);
  EXPECT_FALSE(m_pFilter->isFilterInverted());
  EXPECT_EQ(impl()->m_points.length(), 2u);
  EXPECT_FALSE(hasRecord());
}

TEST_F(InvertedClipSave, WithoutRoundTripTheLossIsNamed)
{
  m_host.roundTrip = false;
  ASSERT_TRUE(impl()->decomposeObject(m_pFilter.get(), KaDb::kDxf, KaDb::kDHL_2018));
  EXPECT_FALSE(hasRecord());
  // Without round trip no record is kept, so the host has to be told. The last text must name the
  // inverted clip; find gives -1 when it does not.
  ASSERT_FALSE(m_host.texts.empty());
  EXPECT_NE(m_host.texts.back().find(L"inverted clip"), -1);
}

TEST_F(SpatialFilter, APerspectiveCameraTestsAgainstItsViewPyramid)
{
  KaDbSpatialFilterPtr p = newFilter();
  p->setDefinition(points({{-1, -1}, {1, 1}}), KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip,
                   KaDbSpatialFilter::kNoClip, true);
  KaGePoint3d eye, target;
  KaGeVector3d up;
  KaGeVector2d field;
  p->getVolume(eye, target, up, field);
  EXPECT_EQ(target, KaGePoint3d(0, 0, 0));
  // With no camera set, the eye is placed one unit from the target, on the negative side of the
  // normal. The field is the size of the boundary: from -1 to 1 gives 2.
  EXPECT_EQ(eye, KaGePoint3d(0, 0, -1));
  EXPECT_EQ(field.x, 2.0);
  EXPECT_FALSE(p->hasPerspectiveCamera());
  p->setPerspectiveCamera(KaGePoint3d(0, 0, 10));
  EXPECT_TRUE(p->hasPerspectiveCamera());
  // A cube of side 0.2 around the given point, small enough to lie wholly on one side of each
  // limit tested below.
  const auto box = [](double x, double y, double z) {
    return KaGeExtents3d(KaGePoint3d(x - 0.1, y - 0.1, z - 0.1), KaGePoint3d(x + 0.1, y + 0.1, z + 0.1));
  };
  EXPECT_TRUE(p->clipVolumeIntersectsExtents(box(0, 0, 0))) << "around the target";
  // The eye is at z = 10 and looks down to z = 0, so a box at z = 20 is behind it. The last box
  // starts at x = 4.9, while the boundary ends at x = 1 in the target plane.
  EXPECT_FALSE(p->clipVolumeIntersectsExtents(box(0, 0, 20))) << "behind the eye";
  EXPECT_FALSE(p->clipVolumeIntersectsExtents(box(5, 0, 0))) << "beside the pyramid";
}

TEST(SiVolume, FieldConversionsAndPlanes)
{
  // The two conversions must undo each other for the same distance, here 7.
  EXPECT_NEAR(KaSi::Volume::fovToPlane(KaSi::Volume::fovFromPlane(3.0, 7.0), 7.0), 3.0, 1e-12);
  KaSi::Volume::PlaneImpl plane;
  // Two equal corners span no plane, which is told by false.
  EXPECT_FALSE(KaSi::Volume::planeFromTri(KaGePoint3d(0, 0, 0), KaGePoint3d(0, 0, 0), KaGePoint3d(1, 0, 0), plane));
  ASSERT_TRUE(KaSi::Volume::planeFromTri(KaGePoint3d(0, 0, 0), KaGePoint3d(1, 0, 0), KaGePoint3d(0, 1, 0), plane));
  double a, b, c, d;
  plane.getCoefficients(a, b, c, d);
  // The corners run counterclockwise seen from above, so the normal points along +z, towards the
  // inside.
  EXPECT_EQ(c, 1.0);
  // The box lies below the plane, but its top at z = 0 touches it, and touching counts as inside.
  // The next box ends at z = -1 and is wholly outside.
  EXPECT_TRUE(KaSi::Volume::aabbInsidePlane(KaGePoint3d(-1, -1, -1), KaGePoint3d(1, 1, 0), plane, KaGeContext::gTol));
  EXPECT_FALSE(KaSi::Volume::aabbInsidePlane(KaGePoint3d(-1, -1, -2), KaGePoint3d(1, 1, -1), plane, KaGeContext::gTol));
}

TEST_F(SpatialFilter, SpatialIndexDataIsReadUpToItsEndMarker)
{
  const struct
  {
    const char* name;
    bool endMarker;
    bool strayGroup;
    bool stopAfterMarker;
    // The stray group is the only case that fails. A missing end marker, or no data at all after
    // the class marker, still reads as eOk.
    KaResult result;
    unsigned bytes;
  } cases[] = {{"complete", true, false, false, eOk, 3},
               {"no end marker before the end of the data", false, false, false, eOk, 3},
               {"a stray group in the binary part", true, true, false, static_cast<KaResult>(69), 0},
               {"nothing after the marker", true, false, true, eOk, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaMemoryDxfFiler dxf;
    dxf.wrSubclassMarker(L"AcDbIndex");
    dxf.wrDouble(40, 2451545.0, -1);
    dxf.wrSubclassMarker(L"AcDbSpatialIndex");
    if (!c.stopAfterMarker)
    {
      for (int i = 0; i < 6; ++i)
        dxf.wrDouble(40, i, -1);
      dxf.wrInt32(90, 0);
      // The second group 90 agrees with the length of the binary chunk written below, three bytes.
      dxf.wrInt32(90, 3);
      // The stray group comes where the binary chunk is due.
      if (c.strayGroup)
        dxf.wrInt16(70, 1);
      const KaUInt8 bytes[] = {7, 8, 9};
      dxf.wrBinaryChunk(310, bytes, 3);
      if (c.endMarker)
        dxf.wrString(1, L"END ACDBSPATIALINDEX BINARY DATA");
    }
    KaDbSpatialIndexPtr p = KaDbSpatialIndex::createObject();
    EXPECT_EQ(p->dxfInFields(&dxf), c.result);
    if (c.result == eOk)
    {
      KaMemoryDxfFiler out;
      p->dxfOutFields(&out);
      // The bytes read are counted by writing the index out again and adding up its 310 groups, so
      // the test needs no access to the stored data.
      unsigned written = 0;
      for (const auto& g : out.groups)
        written += g.code == 310 ? g.bytes.length() : 0;
      EXPECT_EQ(written, c.bytes);
    }
  }
}

TEST_F(InvertedClipSave, TheMeasuredBoxHoldsTheBoundaryWithAMargin)
{
  struct Case
  {
    const char* name;
    Points boundary;
    bool off;
    KaGePoint3d min, max;
  };
  // An empty block: the boundary alone is measured, also with the clip off; a twentieth added per side.
  const Case cases[] = {
      {"rectangle", points({{0, 0}, {10, 20}}), false, {-0.5, -1, 0}, {10.5, 21, 0}},
      {"rectangle, clip off", points({{0, 0}, {10, 20}}), true, {-0.5, -1, 0}, {10.5, 21, 0}},
      {"polygon", points({{0, 0}, {4, 0}, {2, 3}}), false, {-0.2, -0.15, 0}, {4.2, 3.15, 0}},
  };
  // For the 10 by 20 rectangle a twentieth is 0.5 in x and 1 in y; for the triangle, 4 wide and 3
  // high, it is 0.2 and 0.15. The flat z extent gets no margin, as a twentieth of 0 is 0.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    m_pFilter->setDefinition(c.boundary, KaGeVector3d::kZAxis, 0.0, KaDbSpatialFilter::kNoClip,
                             KaDbSpatialFilter::kNoClip, !c.off);
    KaDbObjectPtr pOwner = m_insertId.openObject(KaDb::kForRead);
    KaGeExtents3d box;
    // The insert is passed, not the filter: the calculator finds the filter through its owner.
    ASSERT_TRUE(KaGiFastExtCalcForSpatialFilter::getObjectExtents(pOwner.get(), box));
    EXPECT_TRUE(box.minPoint().isEqualTo(c.min)) << box.minPoint().x << " " << box.minPoint().y;
    EXPECT_TRUE(box.maxPoint().isEqualTo(c.max)) << box.maxPoint().x << " " << box.maxPoint().y;
  }
}

TEST_F(SpatialFilter, NothingDrawnMeasuresAsTheOrigin)
{
  KaDbSpatialFilterPtr p = newFilter();
  KaGeExtents3d box;
  // The filter itself has nothing to draw. The call returns false, yet the box is set to the
  // origin, so the result alone tells this from a real box there.
  EXPECT_FALSE(KaGiFastExtCalcForSpatialFilter::getObjectExtents(p.get(), box));
  EXPECT_TRUE(box.minPoint().isEqualTo(KaGePoint3d()));
  EXPECT_TRUE(box.maxPoint().isEqualTo(KaGePoint3d()));
}

TEST(SpatialFilterCalculator, AnEndlessLineGrowsTheBoxWithoutAddingToIt)
{
  for (bool ray : {true, false})
  {
    SCOPED_TRACE(ray ? "ray" : "xline");
    KaGiFastExtCalcForSpatialFilter calc;
    const KaGePoint3d corner[] = {{1, 2, 3}};
    // One point gives a box of no size at (1, 2, 3), a known start for the growth.
    calc.polyline(1, corner);
    // The box grows by 1e10 on each side of what it already held. The line's own points at x = 100
    // and 101 leave no trace: the largest x is 1 + 1e10, not 101 + 1e10.
    EXPECT_FALSE(ray ? calc.ray({100, 0, 0}, {101, 0, 0}) : calc.xline({100, 0, 0}, {101, 0, 0}));
    const KaGeExtents3d box = calc.getExtents();
    EXPECT_TRUE(box.minPoint().isEqualTo(KaGePoint3d(1 - 1e10, 2 - 1e10, 3 - 1e10)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(KaGePoint3d(1 + 1e10, 2 + 1e10, 3 + 1e10)));
  }
}
