/*
 * Links layer names to id buffers and walks the ids of the layers a filter names. The entries are
 * filed with the index, while the ids themselves stay in separate buffer objects. For an update,
 * buildLayerMap() opens or creates a buffer for each layer and saveData() turns the finished map
 * back into entries. For a query, newIterator() checks the index and the filter, and the iterator
 * then runs through one buffer after another in the order of the filter's names.
 */
#include "KaDbLayerIndex.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbDatabase.h"
#include "KaDbIdBuffer.h"
#include "KaDbIndexUpdateData.h"
#include "KaDbLayerFilter.h"
#include "KaDbLayerTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbLayerIndexImpl.h"
#include "KaDbLayerIndexIterator.h"
#include "KaRxObjectImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLayerIndex, KaDbIndex,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbLayerIndex), kKaRxObjAttach););

namespace
{
using Impl = KaDbLayerIndexImpl;

// Only the file and id filers carry the entries.
bool carriesEntries(const KaDbFiler* pFiler)
{
  return pFiler->filerType() == KaDb::kFileFiler || pFiler->filerType() == KaDb::kIdFiler;
}
} // namespace

KaDbLayerIndexImpl* KaDbLayerIndexImpl::getImpl(const KaDbLayerIndex* pIndex)
{
  return static_cast<KaDbLayerIndexImpl*>(KaDbObjectImpl::getImpl(pIndex));
}

// Compares without regard to letter case and takes the first match; a name with no entry gives a
// null id.
KaDbObjectId KaDbLayerIndexImpl::getEntitiesOnLayer(const KaString& name) const
{
  for (const Item& item : m_entries)
    if (item.name.iCompare(name.c_str()) == 0)
      return item.buffer;
  return KaDbObjectId();
}

// Pairs layers and entries by position, not by name: with 3 entries and 5 layers, the first three
// layers take over the existing buffers and the last two get new ones. Existing buffers keep their
// ids unless clear is set.
void KaDbLayerIndexImpl::buildLayerMap(Map& map, const KaDbLayerTable* pLayers, bool clear) const
{
  map.items.clear();
  map.pDb = database();
  KaUInt32 i = 0;
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pLayers->newIterator(); !it->done(); it->step(), ++i)
  {
    KaSmartPtr<KaDbSymbolTableRecord> pLayer = it->getRecord(KaDb::kForRead);
    // The number stored for a layer is also its index in map.items, as each turn of the loop
    // appends one item.
    if (map.pUpdateData)
      map.pUpdateData->setIdData(pLayer->objectId(), i);
    MapItem item;
    item.name = pLayer->getName();
    if (i < m_entries.length())
    {
      item.pBuffer = KaDbIdBuffer::cast(m_entries[i].buffer.safeOpenObject(KaDb::kForWrite, true).get());
      if (item.pBuffer.isNull())
        throw KaError_NotThatKindOfClass(m_entries[i].buffer.objectClass(), KaDbIdBuffer::desc());
      if (clear)
        item.pBuffer->removeAll();
    }
    else
    {
      item.pBuffer = KaDbIdBuffer::createObject();
      // The buffer joins the database here, because saveData() later files it by its object id.
      if (map.pDb)
        map.pDb->addKaDbObject(item.pBuffer.get());
    }
    map.items.append(item);
  }
}

// Call it after the buffers are filled, since the counts are taken from them here. The old entries
// are dropped and one is made for each map item that is kept.
void KaDbLayerIndexImpl::saveData(const Map& map, const KaDbLayerTable* pLayers)
{
  m_entries.clear();
  for (const MapItem& item : map.items)
  {
    KaDbObjectId layerId;
    for (KaSmartPtr<KaDbSymbolTableIterator> it = pLayers->newIterator(true, false); layerId.isNull() && !it->done();
         it->step(true, false))
    {
      KaSmartPtr<KaDbSymbolTableRecord> pLayer = it->getRecord(KaDb::kForRead, true);
      if (!pLayer.isNull() && pLayer->getName().iCompare(item.name.c_str()) == 0)
        layerId = it->getRecordId();
    }
    // A layer gone from the table is kept only for the ids its buffer still holds.
    if (layerId.isNull() || layerId.isErased())
    {
      // A missing or erased layer with an empty buffer loses its entry, while a present layer
      // keeps one with count 0.
      if (item.pBuffer.isNull() || item.pBuffer->numIds() == 0)
        continue;
      // An erased layer whose buffer still holds ids is brought back, so that the entry names a
      // live record.
      if (!layerId.isNull())
        layerId.safeOpenObject(KaDb::kForWrite, true)->erase(false);
    }
    m_entries.append(Item{item.name, item.pBuffer.isNull() ? KaDbObjectId() : item.pBuffer->objectId(),
                          item.pBuffer.isNull() ? 0 : item.pBuffer->numIds()});
  }
}

KaDbLayerIndex::KaDbLayerIndex() : KaDbIndex(new KaDbLayerIndexImpl) {}

KaSmartPtr<KaDbFilteredBlockIterator> KaDbLayerIndex::newIterator(const KaDbFilter* pFilter) const
{
  if (!pFilter)
    return KaDbFilteredBlockIteratorPtr();
  KaDbLayerFilterPtr pLayers = KaDbLayerFilter::cast(pFilter);
  if (pLayers.isNull())
    throw KaError_NotThatKindOfClass(pFilter->isA(), KaDbLayerFilter::desc());
  // A null iterator tells the caller that the index cannot answer: it is out of date or the filter
  // names a layer the table lacks. A filter of another class is an exception instead.
  if (!isUptoDate() || !pLayers->isValid(database()))
    return KaDbFilteredBlockIteratorPtr();
  return KaDbLayerIndexIterator::createObject(this, pLayers.get());
}

void KaDbLayerIndex::rebuildFull(KaDbIndexUpdateData*) {}

void KaDbLayerIndex::rebuildModified(KaDbBlockChangeIterator*) {}

int KaDbLayerIndex::numEntries() const
{
  assertReadEnabled();
  return static_cast<int>(Impl::getImpl(this)->m_entries.length());
}

KaDbObjectId KaDbLayerIndex::entitiesOnLayer(const KaString& name) const
{
  assertReadEnabled();
  return Impl::getImpl(this)->getEntitiesOnLayer(name);
}

// Neither the name nor the count is checked. A second entry under the same name is stored, but
// entitiesOnLayer() finds the first.
void KaDbLayerIndex::addEntry(const KaString& name, const KaDbObjectId& buffer, int count)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_entries.append(Impl::Item{name, buffer, count});
}

KaResult KaDbLayerIndex::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbIndex::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  KaArray<Impl::Item>& entries = Impl::getImpl(this)->m_entries;
  // Cleared before the filer is tested, so a filer without entries leaves the index empty.
  entries.clear();
  if (!carriesEntries(pFiler))
    return eOk;
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"layer index of %d entries", static_cast<int>(count)));
  entries.resize(static_cast<unsigned>(count));
  // The order of count, name and buffer must match dwgOutFields.
  for (Impl::Item& item : entries)
  {
    item.count = pFiler->rdInt32();
    item.name = pFiler->rdString();
    item.buffer = pFiler->rdHardOwnershipId();
  }
  return eOk;
}

void KaDbLayerIndex::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbIndex::dwgOutFields(pFiler);
  if (!carriesEntries(pFiler))
    return;
  const KaArray<Impl::Item>& entries = Impl::getImpl(this)->m_entries;
  pFiler->wrInt32(static_cast<KaInt32>(entries.length()));
  for (const Impl::Item& item : entries)
  {
    pFiler->wrInt32(item.count);
    pFiler->wrString(item.name);
    pFiler->wrHardOwnershipId(item.buffer);
  }
}

KaResult KaDbLayerIndex::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbIndex::dxfInFields(pFiler);
  if (res != eOk)
    return res;
  if (!pFiler->atSubclassData(L"AcDbLayerIndex"))
    return eOk;
  Impl* pImpl = Impl::getImpl(this);
  Impl::Item item;
  KaDbFilterImpl::readOwnGroups(pFiler, [&](int code) {
    switch (code)
    {
    case 8:
      item.name = pFiler->rdString();
      break;
    case 360:
      item.buffer = pFiler->rdObjectId();
      break;
    // The count closes an entry, so the name and the buffer must come before it, as dxfOutFields
    // writes them. The item lives outside the callback because each call sees a single group.
    case 90:
      item.count = pFiler->rdInt32();
      pImpl->m_entries.append(item);
      break;
    default:
      break;
    }
  });
  return eOk;
}

void KaDbLayerIndex::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbIndex::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbLayerIndex");
  for (const Impl::Item& item : Impl::getImpl(this)->m_entries)
  {
    pFiler->wrName(8, item.name);
    pFiler->wrObjectId(360, item.buffer);
    pFiler->wrInt32(90, item.count);
  }
}

// Opens one buffer walk per filter name, so a name listed twice has its ids visited twice. An
// index that is out of date gives no buffers, and the walk is at its end from the start.
KaDbLayerIndexIterator::KaDbLayerIndexIterator(const KaDbLayerIndex* pIndex, const KaDbLayerFilter* pFilter)
    : m_pIndex(const_cast<KaDbLayerIndex*>(pIndex))
{
  if (pIndex->isUptoDate())
    for (int i = 0, n = pFilter->layerCount(); i < n; ++i)
    {
      const KaDbObjectId buffer = pIndex->entitiesOnLayer(pFilter->getAt(i));
      KaDbIdBufferPtr pBuffer = KaDbIdBuffer::cast(buffer.safeOpenObject(KaDb::kForRead).get());
      if (pBuffer.isNull())
        throw KaError(eNotThatKindOfClass, KaString(L"a layer index entry that is no id buffer"));
      m_buffers.append(pBuffer->newIterator());
    }
  start();
}

KaDbFilteredBlockIteratorPtr KaDbLayerIndexIterator::createObject(const KaDbLayerIndex* pIndex,
                                                                   const KaDbLayerFilter* pFilter)
{
  return KaRxObjectImpl<KaDbLayerIndexIterator, KaDbFilteredBlockIterator>::createObject(pIndex, pFilter);
}

// Moves the cursor to the first buffer, from the present one on, that still has an id. With
// buffers of 2, 0 and 1 ids, the step after the second id passes the empty buffer and stops in the
// third. When none is left the cursor equals the number of buffers.
void KaDbLayerIndexIterator::settle()
{
  for (; m_cursor < m_buffers.length(); ++m_cursor)
  {
    if (!m_buffers.at(m_cursor)->done())
      return;
    // A later buffer may still stand where a former walk or seek left it, so it is rewound before
    // it is tested.
    if (m_cursor + 1 < m_buffers.length())
      m_buffers.at(m_cursor + 1)->start();
  }
}

void KaDbLayerIndexIterator::start()
{
  m_cursor = 0;
  // Only the first buffer is rewound here; settle() rewinds each later one as the cursor reaches
  // it.
  if (!m_buffers.isEmpty())
    m_buffers.at(0)->start();
  settle();
}

// Moves on first and then returns the id it lands on, so the first id of a walk has to be read
// with id(). A null id marks the end.
KaDbObjectId KaDbLayerIndexIterator::next()
{
  if (m_cursor >= m_buffers.length())
    return KaDbObjectId();
  m_buffers.at(m_cursor)->next();
  settle();
  return id();
}

KaDbObjectId KaDbLayerIndexIterator::id() const
{
  return m_cursor >= m_buffers.length() ? KaDbObjectId() : m_buffers.at(m_cursor)->id();
}

// Searches the buffers in filter order and stays on the first hit, from where next() carries on.
// When the id is absent the cursor is past the last buffer and id() is null.
bool KaDbLayerIndexIterator::seek(const KaDbObjectId& target)
{
  for (m_cursor = 0; m_cursor < m_buffers.length(); ++m_cursor)
    if (m_buffers.at(m_cursor)->seek(target))
      return true;
  return false;
}
