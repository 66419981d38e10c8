/*
 * Carries a spatial index's stored data through DWG and DXF and notes which block it indexes. The
 * data is six doubles, a run of bytes and a list of soft pointer ids, held in the impl object and
 * passed on without being interpreted. Each reader takes values by position, so it must keep step
 * with its writer; DXF puts the ids before the bytes, DWG after them. The trailing bits of a DWG
 * record travel only through file filers.
 */
#include "KaDbSpatialIndex.h"
#include "KaDbBlockChangeIterator.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbFilteredBlockIterator.h"
#include "KaDbIndexUpdateData.h"
#include "KaDbSpatialIndexImpl.h"
#include "KaDwgStream.h"
#include "KaError_DuplicateRecordName.h"
#include "KaResBuf.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSpatialIndex, KaDbIndex,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbSpatialIndex), kKaRxObjAttach););

namespace
{
using Impl = KaDbSpatialIndexImpl;
constexpr const wchar_t* kEndOfData = L"END ACDBSPATIALINDEX BINARY DATA";
// Room for ids is reserved in steps of this size, not for the whole count a file claims: 100000
// ids are read as 65535 and then 34465.
constexpr KaInt32 kBatch = 65535;

// Ids filed by a file filer drop the erased and the null; other filers keep the list as it is.
void readIds(KaDbDwgFiler* pFiler, KaArray<KaDbObjectId>& ids)
{
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"id count %d", static_cast<int>(count)));
  ids.clear();
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    // Nulls stay in the list here, so it comes back with the same length and order that writeIds
    // gave it.
    for (KaInt32 i = 0; i < count; ++i)
      ids.append(pFiler->rdSoftPointerId());
    return;
  }
  for (KaInt32 done = 0; done < count;)
  {
    const KaInt32 batch = std::min(kBatch, count - done);
    ids.reserve(ids.length() + static_cast<unsigned>(batch));
    // A null id is still read, to keep the filer in step, but not kept; the list can end up
    // shorter than the count.
    for (KaInt32 i = 0; i < batch; ++i)
      if (const KaDbObjectId id = pFiler->rdSoftPointerId(); !id.isNull())
        ids.append(id);
    done += batch;
  }
}

void writeIds(KaDbDwgFiler* pFiler, const KaArray<KaDbObjectId>& ids)
{
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    pFiler->wrInt32(static_cast<KaInt32>(ids.length()));
    for (const KaDbObjectId& id : ids)
      pFiler->wrSoftPointerId(id);
    return;
  }
  // The file keeps references apart from the data: the reader meets the count first.
  KaInt32 written = 0;
  // Counts only what goes out: five ids of which two are erased give three pointers and a count of
  // 3.
  for (const KaDbObjectId& id : ids)
    if (!id.isErased())
    {
      pFiler->wrSoftPointerId(id);
      ++written;
    }
  pFiler->wrInt32(written);
}
} // namespace

KaDbSpatialIndexImpl* KaDbSpatialIndexImpl::getImpl(const KaDbSpatialIndex* pIndex)
{
  return static_cast<KaDbSpatialIndexImpl*>(KaDbObjectImpl::getImpl(pIndex));
}

KaDbSpatialIndex::KaDbSpatialIndex() : KaDbIndex(new KaDbSpatialIndexImpl) {}

KaSmartPtr<KaDbFilteredBlockIterator> KaDbSpatialIndex::newIterator(const KaDbFilter*) const
{
  return KaSmartPtr<KaDbFilteredBlockIterator>();
}

void KaDbSpatialIndex::rebuildFull(KaDbIndexUpdateData* pData)
{
  if (pData)
    Impl::getImpl(this)->m_indexed = pData->objectBeingIndexedId();
}

void KaDbSpatialIndex::rebuildModified(KaDbBlockChangeIterator* pChanges)
{
  if (pChanges)
    Impl::getImpl(this)->m_indexed = pChanges->updateData()->objectBeingIndexedId();
}

KaDbObjectId KaDbSpatialIndex::indexedObjectId() const
{
  return Impl::getImpl(this)->m_indexed;
}

KaResult KaDbSpatialIndex::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  // The base class's fields come first in the record; if they fail, nothing of this class has been
  // touched.
  const KaResult res = KaDbIndex::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  for (double& value : pImpl->m_values)
    value = pFiler->rdDouble();
  const KaInt32 n = pFiler->rdInt32();
  // Tested before the cast to unsigned, which would turn -1 into a size of 4294967295.
  if (n < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"spatial index of %d bytes", static_cast<int>(n)));
  pImpl->m_data.resize(static_cast<unsigned>(n));
  if (n > 0)
    pFiler->rdBytes(pImpl->m_data.asArrayPtr(), static_cast<KaUInt32>(n));
  readIds(pFiler, pImpl->m_entryIds);
  if (pFiler->filerType() == KaDb::kFileFiler)
  {
    // Must stay the last read, since it takes whatever the record still holds. Other filers leave
    // m_endBits as it is.
    KaDwgStream* pStream = pFiler->bitStream();
    if (!pStream)
      throw KaError(eNotThatKindOfClass, KaString(L"a DWG file filer without its bit stream"));
    pStream->rdEndBits(pImpl->m_endBits);
  }
  return eOk;
}

void KaDbSpatialIndex::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbIndex::dwgOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  for (double value : pImpl->m_values)
    pFiler->wrDouble(value);
  pFiler->wrInt32(static_cast<KaInt32>(pImpl->m_data.length()));
  if (!pImpl->m_data.isEmpty())
    pFiler->wrBytes(&pImpl->m_data.at(0), pImpl->m_data.length());
  writeIds(pFiler, pImpl->m_entryIds);
  if (pFiler->filerType() == KaDb::kFileFiler)
    if (KaDwgStream* pStream = pFiler->bitStream())
      pStream->wrEndBits(pImpl->m_endBits);
}

KaResult KaDbSpatialIndex::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbIndex::dxfInFields(pFiler);
  if (res != eOk)
    return res;
  if (!pFiler->atSubclassData(L"AcDbSpatialIndex"))
    return eOk;
  Impl* pImpl = Impl::getImpl(this);
  pImpl->m_data.clear();
  // Fetches a value that has to be there, and throws at the end of the data. The places where the
  // data may stop are tested with atEOF instead.
  auto next = [&]() -> KaResBufPtr {
    if (pFiler->atEOF())
      throw KaError(eBadDxfSequence, KaString(L"spatial index data ends early"));
    return pFiler->nextRb();
  };
  if (pFiler->atEOF())
    return eOk;
  for (double& value : pImpl->m_values)
    value = next()->getDouble();
  const KaInt32 count = next()->getInt32();
  pImpl->m_entryIds.clear();
  pImpl->m_entryIds.reserve(static_cast<unsigned>(std::max<KaInt32>(0, count)));
  // A negative count reserves nothing and skips this loop.
  for (KaInt32 i = 0; i < count; ++i)
    pImpl->m_entryIds.append(next()->getObjectId(pFiler->database()));
  if (pFiler->atEOF())
    return eOk;
  // The stated length only sizes the reserve; the real length is the sum of the chunks, so chunks
  // of 100 and 40 bytes give 140 whatever was announced.
  pImpl->m_data.reserve(static_cast<unsigned>(std::max<KaInt32>(0, next()->getInt32())));
  // Ends at the marker string or at the end of the data, both accepted; any other group is a bad
  // sequence.
  while (!pFiler->atEOF())
  {
    KaResBufPtr pItem = pFiler->nextRb();
    if (pItem->restype() == 310)
    {
      const KaBinaryData chunk = pItem->getBinaryChunk();
      for (KaUInt8 byte : chunk)
        pImpl->m_data.append(byte);
    }
    else if (pItem->restype() == 1 && pItem->getString() == kEndOfData)
      break;
    else
      return eBadDxfSequence;
  }
  return eOk;
}

void KaDbSpatialIndex::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbIndex::dxfOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrSubclassMarker(L"AcDbSpatialIndex");
  // dxfInFields doesn't look at the group codes of the values before the chunks, so this order is
  // what tells the two 90 groups apart: first the number of ids, then the number of bytes.
  for (double value : pImpl->m_values)
    pFiler->wrDouble(40, value);
  pFiler->wrInt32(90, static_cast<KaInt32>(pImpl->m_entryIds.length()));
  for (const KaDbObjectId& id : pImpl->m_entryIds)
    pFiler->wrObjectId(330, id);
  pFiler->wrInt32(90, static_cast<KaInt32>(pImpl->m_data.length()));
  pFiler->wrBinaryChunk(310, pImpl->m_data);
  pFiler->wrString(1, kEndOfData);
}
