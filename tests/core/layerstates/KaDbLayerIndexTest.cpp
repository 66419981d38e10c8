/*
 * Exercises id buffers, layer filters, layer indexes and the index manager against the drawing the
 * base fixture holds in m_pDb. Ids flow from buffers, which an index ties to layer names, through
 * a filter that picks layers, to an iterator that walks the chosen buffers. Filing is checked by
 * writing fields to an in-memory filer and reading them back, with the filer type deciding what is
 * written. The last tests go below the public interface to the implementation's layer map, which
 * is built from the layer table, changed, and then saved as index entries.
 */
#include "KaRoundTripDbTest.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbIdBuffer.h"
#include "KaDbIdBufferImpl.h"
#include "KaDbIdBufferIterator.h"
#include "KaDbIndexFilterManager.h"
#include "KaDbLayerFilter.h"
#include "KaDbLayerIndex.h"
#include "KaDbLayerIndexImpl.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbFilteredBlockIterator.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

namespace
{
// The helpers return ids rather than open objects, so a test can reopen an object in whatever mode
// it needs.
class LayerIndex : public KaRoundTripDbTest
{
protected:
  KaDbObjectId addLayer(const wchar_t* name)
  {
    KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(name);
    return pLayers->add(pLayer.get());
  }
  // A buffer of the drawing holding the ids.
  KaDbObjectId addBuffer(std::initializer_list<KaDbObjectId> ids)
  {
    KaDbIdBufferPtr p = KaDbIdBuffer::createObject();
    for (const KaDbObjectId& id : ids)
      p->addId(id);
    return m_pDb->addKaDbObject(p.get());
  }
  // An empty id buffer serves as a cheap object with its own valid id; its type does not matter to
  // the tests.
  KaDbObjectId anObject() { return m_pDb->addKaDbObject(KaDbIdBuffer::createObject().get()); }

};
} // namespace

TEST_F(LayerIndex, IdBufferPagesSeekAndRemoval)
{
  KaDbIdBufferPtr p = KaDbIdBuffer::createObject();
  EXPECT_EQ(p->numIds(), 0);
  const KaDbObjectId a = anObject(), b = anObject(), c = anObject();
  // A page takes 128 ids, so 300 fill pages of 128, 128 and 44, and b at index 128 opens the
  // second page. The repeated a also shows that duplicates are kept.
  for (int i = 0; i < 300; ++i)
    p->addId(i == 128 ? b : a);
  EXPECT_EQ(p->numIds(), 300);
  EXPECT_EQ(KaDbIdBufferImpl::getImpl(p.get())->pageCount(), 3u);
  KaDbIdBufferIteratorPtr it = p->newIterator();
  EXPECT_EQ(it->id(), a);
  // Finding b means crossing from the first page into the second. A failed seek leaves the
  // iterator at the end, not on its former id.
  EXPECT_TRUE(it->seek(b));
  EXPECT_FALSE(it->seek(c));
  EXPECT_TRUE(it->done());
  // The only id of a page: the iterator then stands on the first id of the next page.
  KaDbIdBufferPtr q = KaDbIdBuffer::createObject();
  for (int i = 0; i < 129; ++i)
    q->addId(i == 128 ? b : a);
  // The second page now holds b and c. Removing c, the last id, ends the iteration and leaves b
  // alone on its page.
  q->addId(c);
  KaDbIdBufferIteratorPtr qi = q->newIterator();
  ASSERT_TRUE(qi->seek(c));
  qi->removeCurrentId();
  EXPECT_TRUE(qi->done());
  // The iterator is already done here, so this succeeds only because seek searches again from the
  // start. Removing b then leaves 130 - 2 = 128 ids.
  ASSERT_TRUE(qi->seek(b));
  qi->removeCurrentId();
  EXPECT_TRUE(qi->done()) << "the page of b was the last";
  EXPECT_EQ(q->numIds(), 128);
}

TEST_F(LayerIndex, IdBufferFilesErasedIdsOnlyToCopies)
{
  const KaDbObjectId a = anObject(), b = anObject(), c = anObject();
  KaDbIdBufferPtr p = KaDbIdBuffer::createObject();
  for (const KaDbObjectId& id : {a, b, c})
    p->addId(id);
  // The buffer still lists b after this; erasing an object does not take its id out of the buffers
  // that hold it.
  b.safeOpenObject(KaDb::kForWrite)->erase(true);
  {
    // A file keeps the references apart, so the count written after them is read first; in one stream
    // it follows them.
    KaMemoryDwgFiler dwg;
    dwg.setFilerType(KaDb::kFileFiler);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    // The qualified call reads only the fields common to all objects, which leaves the buffer's
    // own fields in the filer to be checked one by one below.
    KaDbObject::cast(KaDbIdBuffer::createObject().get())->KaDbObject::dwgInFields(&dwg);
    EXPECT_EQ(dwg.rdUInt8(), 0);
    EXPECT_EQ(dwg.rdSoftPointerId(), a);
    EXPECT_EQ(dwg.rdSoftPointerId(), c);
    // The count must match the ids really written: three are held, but the erased b is left out,
    // giving 2.
    EXPECT_EQ(dwg.rdInt32(), 2);
  }
  KaMemoryDwgFiler dwg;
  dwg.setFilerType(KaDb::kCopyFiler);
  p->dwgOutFields(&dwg);
  dwg.rewind();
  KaDbIdBufferPtr back = KaDbIdBuffer::createObject();
  ASSERT_EQ(back->dwgInFields(&dwg), eOk);
  // A copy filer keeps the erased b, so all three ids come back.
  EXPECT_EQ(back->numIds(), 3);
  // DXF reading adds to what is held.
  KaMemoryDxfFiler dxf;
  dxf.wrSubclassMarker(L"AcDbIdBuffer");
  // The buffer already holds a, yet the count goes from 3 to 4: reading does not drop duplicates.
  dxf.wrObjectId(330, a);
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->numIds(), 4);
}

TEST_F(LayerIndex, LayerFilterNamesAndValidity)
{
  addLayer(L"Walls");
  KaDbLayerFilterPtr p = KaDbLayerFilter::createObject();
  EXPECT_FALSE(p->isValid()) << "no database";
  EXPECT_TRUE(p->isValid(m_pDb.get())) << "no names";
  p->add(L"WALLS");
  p->add(L"0");
  // Adding the same name twice stores it twice, so the filter now holds WALLS, 0 and 0.
  p->add(L"0");
  EXPECT_TRUE(p->isValid(m_pDb.get())) << "the table's lookup ignores case";
  // Unlike the validity check, remove compares case, so "walls" does not match "WALLS" and the
  // count stays 3. Removing "0" then takes out just one of its two copies, leaving 2.
  p->remove(L"walls");
  EXPECT_EQ(p->layerCount(), 3);
  p->remove(L"0");
  EXPECT_EQ(p->layerCount(), 2);
  // One name without a layer in the drawing makes the whole filter invalid. With three names the
  // last index is 2, so getAt(3) is just past the end.
  p->add(L"Doors");
  EXPECT_FALSE(p->isValid(m_pDb.get()));
  EXPECT_THROW(p->getAt(3), KaError_InvalidIndex);

  KaMemoryDxfFiler dxf;
  dxf.wrSubclassMarker(L"AcDbLayerFilter");
  dxf.wrString(8, L"X");
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->layerCount(), 4) << "DXF appends";
  KaMemoryDwgFiler dwg;
  KaDbLayerFilterPtr two = KaDbLayerFilter::createObject();
  two->add(L"A");
  two->dwgOutFields(&dwg);
  dwg.rewind();
  ASSERT_EQ(p->dwgInFields(&dwg), eOk);
  EXPECT_EQ(p->layerCount(), 1) << "DWG replaces";
}

TEST_F(LayerIndex, WalksTheBuffersOfTheFiltersLayersOnceStamped)
{
  addLayer(L"A");
  addLayer(L"B");
  addLayer(L"C");
  const KaDbObjectId a = anObject(), b = anObject(), c = anObject();
  KaDbLayerIndexPtr pIndex = KaDbLayerIndex::createObject();
  m_pDb->addKaDbObject(pIndex.get());
  // The entry is named "a" while the layer and the filter say "A"; the walk below finds it, so
  // names match regardless of case.
  pIndex->addEntry(L"a", addBuffer({a, b}), 2);
  pIndex->addEntry(L"B", addBuffer({}), 0);
  pIndex->addEntry(L"C", addBuffer({c}), 1);
  KaDbLayerFilterPtr pFilter = KaDbLayerFilter::createObject();
  for (const wchar_t* name : {L"A", L"B", L"C"})
    pFilter->add(name);
  EXPECT_TRUE(pIndex->newIterator(pFilter.get()).isNull()) << "never stamped";
  // Without a stamp newIterator gives null, so an index filled by hand must be stamped before it
  // can be walked.
  pIndex->setLastUpdatedAt(m_pDb->getTDUPDATE());
  KaDbFilteredBlockIteratorPtr it = pIndex->newIterator(pFilter.get());
  ASSERT_FALSE(it.isNull());
  EXPECT_EQ(it->id(), a);
  // The iterator starts on the first id, and next moves on before returning, so a loop must read
  // id() first or it would miss a.
  EXPECT_EQ(it->next(), b);
  EXPECT_EQ(it->next(), c) << "the empty buffer is passed over";
  EXPECT_TRUE(it->next().isNull());
  // The walk has run off its end, so seek has to start over from the first buffer. The index's own
  // id below is valid but in no buffer, and that failed seek leaves a null id.
  EXPECT_TRUE(it->seek(c));
  EXPECT_EQ(it->id(), c);
  EXPECT_FALSE(it->seek(pIndex->objectId()));
  EXPECT_TRUE(it->id().isNull());
  KaDbLayerFilterPtr none = KaDbLayerFilter::createObject();
  // A filter without names still gives an iterator, one that is at its end from the start; null is
  // kept for an index that cannot be used.
  KaDbFilteredBlockIteratorPtr empty = pIndex->newIterator(none.get());
  ASSERT_FALSE(empty.isNull());
  EXPECT_TRUE(empty->id().isNull());
  EXPECT_TRUE(empty->next().isNull());
  pFilter->add(L"0"); // a layer of the drawing the index holds no buffer for
  // A missing entry is an error, whereas layer B, whose entry has an empty buffer, is simply
  // passed over.
  EXPECT_THROW(pIndex->newIterator(pFilter.get()), KaError);
}

TEST_F(LayerIndex, FilingOfEntries)
{
  const KaDbObjectId buffer = addBuffer({});
  KaMemoryDxfFiler dxf;
  dxf.wrSubclassMarker(L"AcDbIndex");
  dxf.wrDouble(40, 2451545.5, -1);
  dxf.wrSubclassMarker(L"AcDbLayerIndex");
  dxf.wrName(8, L"L");
  dxf.wrObjectId(360, buffer);
  dxf.wrInt32(90, 5);
  // The 90 groups set the number of entries: two of them give two entries, though only one name
  // and one buffer were written.
  dxf.wrInt32(90, 7);
  KaDbLayerIndexPtr p = KaDbLayerIndex::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  ASSERT_EQ(p->numEntries(), 2);
  EXPECT_EQ(p->entitiesOnLayer(L"l"), buffer);
  EXPECT_EQ(p->lastUpdatedAt().julianDay(), 2451545);
  for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
  {
    KaMemoryDwgFiler dwg;
    dwg.setFilerType(type);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbLayerIndexPtr back = KaDbLayerIndex::createObject();
    ASSERT_EQ(back->dwgInFields(&dwg), eOk);
    // A copy carries the time stamp but none of the entries, while a file carries both.
    EXPECT_EQ(back->numEntries(), type == KaDb::kFileFiler ? 2 : 0);
    EXPECT_EQ(back->lastUpdatedAt().julianDay(), 2451545);
  }
}

TEST_F(LayerIndex, UpdateAddsOrRemovesModelSpacesLayerIndexAndStampsIt)
{
  KaDbBlockTableRecordPtr pModel =
      KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(KaDbIndexFilterManager::numIndexes(pModel.get()), 0);
  // Model space is not kept open across updateIndexes, which has to change it; it is reopened
  // afterwards to see the result.
  pModel.release();
  m_pDb->setINDEXCTL(1);
  KaDbIndexFilterManager::updateIndexes(m_pDb.get());
  pModel = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
  ASSERT_EQ(KaDbIndexFilterManager::numIndexes(pModel.get()), 1);
  KaDbIndexPtr pIndex = KaDbIndexFilterManager::getIndex(pModel.get(), KaDbLayerIndex::desc(), KaDb::kForRead);
  ASSERT_FALSE(pIndex.isNull());
  EXPECT_TRUE(pIndex->isUptoDate());
  EXPECT_TRUE(KaDbIndexFilterManager::getIndex(pModel.get(), KaDbIndex::desc(), KaDb::kForRead).isNull())
      << "the class must match exactly";
  pIndex.release();
  pModel.release();
  m_pDb->setINDEXCTL(0);
  KaDbIndexFilterManager::updateIndexes(m_pDb.get());
  pModel = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(KaDbIndexFilterManager::numIndexes(pModel.get()), 0);
  // Removing the index must not leave an empty extension dictionary behind; a null id and an
  // erased one both count as gone.
  EXPECT_TRUE(pModel->extensionDictionary().isNull() || pModel->extensionDictionary().isErased());
}

TEST_F(LayerIndex, BuildsItsMapFromTheLayersAndSavesItBack)
{
  addLayer(L"Walls");
  addLayer(L"Doors");
  const KaDbObjectId kept = anObject();
  KaDbLayerIndexPtr pIndex = KaDbLayerIndex::createObject();
  m_pDb->addKaDbObject(pIndex.get());
  KaDbLayerIndexImpl* pImpl = KaDbLayerIndexImpl::getImpl(pIndex.get());
  // The first stored buffer is taken over by position: layer "0" gets it whatever its stored name.
  const KaDbObjectId first = addBuffer({kept});
  pImpl->m_entries.append(KaDbLayerIndexImpl::Item{L"Old", first, 1});
  KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get());
  // The kept pass must come first, since clearing empties the stored buffer and its one id would
  // be lost to a later pass.
  for (const bool clear : {false, true})
  {
    SCOPED_TRACE(clear ? "cleared" : "kept");
    KaDbLayerIndexImpl::Map map;
    pImpl->buildLayerMap(map, pLayers.get(), clear);
    // The drawing has layer "0" plus the two added, and items follow that order, so Doors is at
    // index 2.
    ASSERT_EQ(map.items.length(), 3u);
    EXPECT_EQ(map.items[0].pBuffer->objectId(), first);
    EXPECT_EQ(map.items[0].pBuffer->numIds(), clear ? 0 : 1);
    EXPECT_EQ(map.items[2].name, KaString(L"Doors"));
    EXPECT_TRUE(map.items[2].pBuffer->objectId().isValid()) << "a new buffer joins the drawing";
    map.items[2].pBuffer->addId(kept);
    pImpl->saveData(map, pLayers.get());
    ASSERT_EQ(pIndex->numEntries(), 3);
    EXPECT_EQ(pIndex->entitiesOnLayer(L"doors"), map.items[2].pBuffer->objectId());
    // Saving takes the count from the buffer itself, here the single id added above.
    EXPECT_EQ(pImpl->m_entries[2].count, 1);
    // Cutting back to the first entry gives the next pass the same start: one stored buffer for
    // three layers.
    pImpl->m_entries.setLogicalLength(1);
  }
}

TEST_F(LayerIndex, SavingKeepsAnErasedLayerOnlyWhenItsBufferHoldsIds)
{
  for (const bool holds : {false, true})
  {
    SCOPED_TRACE(holds ? "holds ids" : "empty");
    const KaDbObjectId layer = addLayer(holds ? L"Full" : L"Empty");
    layer.safeOpenObject(KaDb::kForWrite)->erase();
    KaDbLayerTablePtr pLayers = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get());
    KaDbLayerIndexPtr pIndex = KaDbLayerIndex::createObject();
    KaDbLayerIndexImpl::Map map;
    // The map is filled by hand to pair the erased layer's name with a buffer. That buffer must
    // join the drawing, as entries refer to buffers by object id.
    map.items.append(KaDbLayerIndexImpl::MapItem{holds ? L"Full" : L"Empty", KaDbIdBuffer::createObject()});
    m_pDb->addKaDbObject(map.items[0].pBuffer.get());
    if (holds)
      map.items[0].pBuffer->addId(anObject());
    KaDbLayerIndexImpl::getImpl(pIndex.get())->saveData(map, pLayers.get());
    EXPECT_EQ(pIndex->numEntries(), holds ? 1 : 0);
  }
}
