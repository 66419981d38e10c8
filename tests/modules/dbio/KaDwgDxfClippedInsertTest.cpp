// Clipped inserts and the indexes of a block written to DWG and DXF of every version from R14 and read
// back: the boundary, the clip planes and an inverted clip come back as they were defined, and the
// indexes with their data.
#include "KaDwgTestCore.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbIndexFilterManager.h"
#include "KaDbObjectIterator.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbSpatialFilter.h"
#include "KaDbSpatialIndex.h"
#include "KaDbSpatialIndexImpl.h"
#include "KaDbIdBuffer.h"
#include "KaDbLayerFilter.h"
#include "KaDbLayerIndex.h"

#include <vector>

namespace
{
using Points = KaArray<KaGePoint2d>;

// One clip to round-trip. The same values define a filter in drawing() and serve as the expected
// result after reading back, so a new case needs no separate expectations.
struct Clip
{
  // Compared point for point after the round trip, so a boundary given as two points has to come
  // back as two points, not as a longer outline.
  std::vector<KaGePoint2d> points;
  // kNoClip in front or back means that plane is off; the expected enabled flags are derived from
  // it.
  double front;
  double back;
  bool inverted;
};

// The order matters: insert i of the drawing gets clip i, and results are matched by that index.
// The cases cover a two-point boundary without planes, five points with both planes, and an
// inverted triangle with a front plane alone.
const Clip kClips[] = {
    {{{1, 1}, {4, 3}}, KaDbSpatialFilter::kNoClip, KaDbSpatialFilter::kNoClip, false},
    {{{0, 0}, {5, 0}, {6, 3}, {2, 5}, {-1, 2}}, 5.0, -3.0, false},
    {{{1, 1}, {3, 1}, {2, 4}}, 2.0, KaDbSpatialFilter::kNoClip, true},
};

// Converts to the array type that setDefinition() takes and boundary() fills, so both directions
// use the same form.
Points pointsOf(const std::vector<KaGePoint2d>& v)
{
  Points out;
  for (const KaGePoint2d& p : v)
    out.append(p);
  return out;
}
} // namespace

class ClippedInserts : public KaDwgTestCore
{
protected:
  // Builds a new database with an empty block "B" and one insert of it per entry of kClips, each
  // with its own spatial filter. The inserts are the entities the tests later find by position in
  // model space.
  KaDbDatabasePtr drawing()
  {
    KaDbDatabasePtr pDb = newDatabase(true);
    KaDbBlockTablePtr pBlocks = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(L"B");
    const KaDbObjectId blockId = pBlocks->add(pBlock.get());
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pBlocks->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    double x = 0;
    for (const Clip& clip : kClips)
    {
      KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
      pInsert->setBlockTableRecord(blockId);
      // x grows before it is used, so the three inserts stand at 20, 40 and 60.
      pInsert->setPosition(KaGePoint3d(x += 20, 0, 0));
      pModel->appendKaDbEntity(pInsert.get());
      KaDbSpatialFilterPtr pFilter = KaDbSpatialFilter::createObject();
      KaDbIndexFilterManager::addFilter(pInsert.get(), pFilter.get());
      pFilter->setDefinition(pointsOf(clip.points), KaGeVector3d::kZAxis, 0.0, clip.front, clip.back, true);
      // Inversion is not an argument of setDefinition(), so it is set separately.
      pFilter->setFilterInverted(clip.inverted);
    }
    return pDb;
  }

  // The filters of model space's inserts, in order.
  static std::vector<KaDbSpatialFilterPtr> filters(KaDbDatabase* pDb)
  {
    std::vector<KaDbSpatialFilterPtr> out;
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
    for (KaDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
    {
      KaDbObjectPtr pEntity = it->entity();
      // Other entities are skipped, but an insert's filter is added without a null check: the
      // result keeps one slot per insert, and the caller tests each slot.
      if (!KaDbBlockReference::cast(pEntity.get()).isNull())
        out.push_back(KaDbSpatialFilter::getFilter(pEntity.get(), KaDb::kForRead));
    }
    return out;
  }
};

TEST_F(ClippedInserts, BoundaryPlanesAndInversionSurviveEveryVersionFromR14)
{
  for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
    for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010,
                                     KaDb::kDHL_2013, KaDb::kDHL_2018})
    {
      SCOPED_TRACE(testing::Message() << (type == KaDb::kDwg ? "DWG " : "DXF ") << KaDb::DwgVersionToStr(version).toUtf8());
      // A fresh drawing for each of the 14 combinations, so no write can affect the next.
      KaDbDatabasePtr pDb = drawing();
      const std::string bytes = writeBytes(pDb.get(), type, version);
      KaDbDatabasePtr pBack = readBytes(bytes);
      const std::vector<KaDbSpatialFilterPtr> back = filters(pBack.get());
      // Has to stop the test on a mismatch, because the loop below indexes kClips by the position
      // in back.
      ASSERT_EQ(back.size(), std::size(kClips));
      for (std::size_t i = 0; i < back.size(); ++i)
      {
        const Clip& clip = kClips[i];
        ASSERT_FALSE(back[i].isNull()) << "insert " << i;
        Points points;
        back[i]->boundary(points);
        EXPECT_TRUE(points == pointsOf(clip.points)) << "insert " << i << ": " << points.length() << " points";
        EXPECT_EQ(back[i]->isFilterInverted(), clip.inverted) << "insert " << i;
        EXPECT_EQ(back[i]->frontClipEnabled(), clip.front != KaDbSpatialFilter::kNoClip) << "insert " << i;
        EXPECT_EQ(back[i]->backClipDistEnabled(), clip.back != KaDbSpatialFilter::kNoClip) << "insert " << i;
        // A distance is compared just where its plane is on; for a plane that is off, kNoClip is
        // not expected back as a distance.
        if (back[i]->frontClipEnabled())
          EXPECT_EQ(back[i]->frontClipDist(), clip.front);
        if (back[i]->backClipDistEnabled())
          EXPECT_EQ(back[i]->backClipDist(), clip.back);
        EXPECT_TRUE(back[i]->isEnabled());
        // The inverted triangle has 3 defining points, so its clip polygon must have 3 + 7 = 10,
        // while boundary() above still gives the 3.
        if (clip.inverted)
          EXPECT_EQ(back[i]->clipPolygon().length(), clip.points.size() + 7) << "keyhole of insert " << i;
      }
    }
}


TEST_F(ClippedInserts, IndexesOfABlockAndALayerFilterAreKeptWithTheirData)
{
  for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
    for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2018})
    {
      SCOPED_TRACE(testing::Message() << (type == KaDb::kDwg ? "DWG " : "DXF ") << KaDb::DwgVersionToStr(version).toUtf8());
      KaDbDatabasePtr pDb = drawing();
      {
        // The inner scope ends the life of these pointers, model space opened for write among
        // them, before the drawing is written.
        KaDbBlockTableRecordPtr pModel =
            KaDbBlockTableRecord::cast(pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
        KaDbSpatialIndexPtr pSpatial = KaDbSpatialIndex::createObject();
        // The index data is filled in directly with recognisable values instead of being computed
        // from the entities; m_values becomes 0.5, 1.5, up to 5.5.
        KaDbSpatialIndexImpl* pImpl = KaDbSpatialIndexImpl::getImpl(pSpatial.get());
        for (int i = 0; i < 6; ++i)
          pImpl->m_values[i] = i + 0.5;
        for (KaUInt8 b : {1, 2, 3, 250})
          pImpl->m_data.append(b);
        KaDbObjectIteratorPtr it = pModel->newIterator();
        pImpl->m_entryIds.append(it->objectId());
        KaDbIndexFilterManager::addIndex(pModel.get(), pSpatial.get());
        KaDbIdBufferPtr pBuffer = KaDbIdBuffer::createObject();
        pBuffer->addId(it->objectId());
        KaDbLayerIndexPtr pLayers = KaDbLayerIndex::createObject();
        // The layer index is added before its entry is made, because the next statement passes its
        // object id when it adds the buffer to the database.
        KaDbIndexFilterManager::addIndex(pModel.get(), pLayers.get());
        pLayers->addEntry(L"0", pDb->addKaDbObject(pBuffer.get(), pLayers->objectId()), 1);
        // The first insert also selects its block's entities by layer.
        KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(it->entity(KaDb::kForWrite).get());
        KaDbLayerFilterPtr pByLayer = KaDbLayerFilter::createObject();
        KaDbIndexFilterManager::addFilter(pInsert.get(), pByLayer.get());
        pByLayer->add(L"0");
        pByLayer->add(L"Walls");
      }
      KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), type, version));
      KaDbBlockTableRecordPtr pModel =
          KaDbBlockTableRecord::cast(pBack->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
      ASSERT_EQ(KaDbIndexFilterManager::numIndexes(pModel.get()), 2);
      KaDbSpatialIndexPtr pSpatial = KaDbSpatialIndex::cast(
          KaDbIndexFilterManager::getIndex(pModel.get(), KaDbSpatialIndex::desc(), KaDb::kForRead).get());
      ASSERT_FALSE(pSpatial.isNull());
      const KaDbSpatialIndexImpl* pImpl = KaDbSpatialIndexImpl::getImpl(pSpatial.get());
      EXPECT_EQ(pImpl->m_values[5], 5.5);
      EXPECT_EQ(pImpl->m_data.length(), 4u);
      ASSERT_EQ(pImpl->m_entryIds.length(), 1u);
      // The expected id is taken from the database read back, not from pDb: the stored reference
      // must lead to the first entity of the new drawing.
      EXPECT_EQ(pImpl->m_entryIds.at(0), pModel->newIterator()->objectId());
      KaDbLayerIndexPtr pLayers = KaDbLayerIndex::cast(
          KaDbIndexFilterManager::getIndex(pModel.get(), KaDbLayerIndex::desc(), KaDb::kForRead).get());
      ASSERT_FALSE(pLayers.isNull());
      ASSERT_EQ(pLayers->numEntries(), 1);
      KaDbIdBufferPtr pBuffer = KaDbIdBuffer::cast(pLayers->entitiesOnLayer(L"0").safeOpenObject(KaDb::kForRead).get());
      ASSERT_FALSE(pBuffer.isNull());
      EXPECT_EQ(pBuffer->numIds(), 1);
      KaDbObjectPtr pInsert = pModel->newIterator()->entity();
      KaDbLayerFilterPtr pByLayer = KaDbLayerFilter::cast(KaDbIndexFilterManager::getFilter(
          KaDbBlockReference::cast(pInsert.get()).get(), KaDbLayerFilter::desc(), KaDb::kForRead).get());
      ASSERT_FALSE(pByLayer.isNull());
      ASSERT_EQ(pByLayer->layerCount(), 2);
      // Position 1 holds the second name added, so this checks the order of the layers as well as
      // their presence.
      EXPECT_EQ(pByLayer->getAt(1), KaString(L"Walls"));
      // One filter comes from drawing() and one was added above, so neither may displace the other
      // on the same insert.
      EXPECT_EQ(KaDbIndexFilterManager::numFilters(KaDbBlockReference::cast(pInsert.get()).get()), 2)
          << "the spatial filter and the layer filter";
    }
}

TEST_F(ClippedInserts, VersionsWithoutObjectsNameEveryFilterLeftOut)
{
  for (KaDb::SaveType type : {KaDb::kDxf, KaDb::kDwg})
  {
    KaDbDatabasePtr pDb = drawing();
    // Drops whatever was reported while the drawing was built, so the count below covers the write
    // alone.
    m_host.warnings.clear();
    writeBytes(pDb.get(), type, KaDb::kDHL_R12);
    int named = 0;
    // Each warning adds 1 or 0. It has to begin with the filter's type and handle, so a message
    // that mentions a filter further on is not counted.
    for (const KaString& w : m_host.warnings)
      named += w.find(L"SPATIAL_FILTER handle") == 0 && w.find(L": left out") > 0;
    // One warning per filter is required, three here; a single summary message for all of them
    // would fail.
    EXPECT_EQ(named, static_cast<int>(std::size(kClips))) << (type == KaDb::kDwg ? "DWG" : "DXF");
  }
}
