/*
 * Stores a list of object ids in pages, files it to DWG and DXF, and walks it with an iterator.
 * The buffer's methods check the open mode and pass the work to the implementation object, which
 * owns the pages and the count. The iterator holds the buffer and a page and index pair, and lets
 * the implementation move that pair. Stepping and removal rely on no page being empty.
 */
#include "KaDbIdBuffer.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbIdBufferImpl.h"
#include "KaDbIdBufferIterator.h"
#include "KaRxObjectImpl.h"

#include <algorithm>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIdBuffer, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbIdBuffer), kKaRxObjAttach););

namespace
{
using Impl = KaDbIdBufferImpl;
constexpr KaInt32 kBatch = 65535;
} // namespace

KaDbIdBufferImpl* KaDbIdBufferImpl::getImpl(const KaDbIdBuffer* pBuffer)
{
  return static_cast<KaDbIdBufferImpl*>(KaDbObjectImpl::getImpl(pBuffer));
}

int KaDbIdBufferImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  // The ids are 330 groups after the marker: the class reads on from it.
  if (groupCode == 100)
    return kDxfStopReading;
  return KaDbObjectImpl::dxfReadData(pFiler, groupCode, pData);
}

void KaDbIdBufferImpl::append(const KaDbObjectId& id)
{
  // Only the last page is filled up; a page shortened by a removal in the middle stays short. With
  // untouched pages, 129 ids make one page of 128 and one of 1.
  if (m_pages.empty() || m_pages.back().size() >= kPageSize)
  {
    m_pages.emplace_back();
    m_pages.back().reserve(kPageSize);
  }
  m_pages.back().push_back(id);
  ++m_count;
}

void KaDbIdBufferImpl::clear()
{
  m_pages.clear();
  m_count = 0;
}

void KaDbIdBufferImpl::step(Position& p) const
{
  if (atEnd(p))
    return;
  // The next page needs no check for ids, since empty pages are not kept; past the last page the
  // position is the end.
  if (++p.index >= m_pages[p.page].size())
  {
    ++p.page;
    p.index = 0;
  }
}

void KaDbIdBufferImpl::removeAt(Position& p)
{
  if (atEnd(p))
    return;
  auto& page = m_pages[p.page];
  page.erase(page.begin() + static_cast<std::ptrdiff_t>(p.index));
  --m_count;
  if (page.empty())
  {
    // The following page moves into this slot, so p.page already names it.
    m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(p.page));
    p.index = 0;
  }
  else if (p.index >= page.size())
  {
    // The last id of the page went, so the next one opens the following page. Removing index 2 of
    // 3 leads here; removing index 1 leaves the position on the old index 2.
    ++p.page;
    p.index = 0;
  }
}

KaDbIdBuffer::KaDbIdBuffer() : KaDbObject(new KaDbIdBufferImpl) {}

int KaDbIdBuffer::numIds() const
{
  assertReadEnabled();
  return static_cast<int>(Impl::getImpl(this)->size());
}

void KaDbIdBuffer::addId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->append(id);
}

void KaDbIdBuffer::addIds(const KaArray<KaDbObjectId>& ids)
{
  assertWriteEnabled();
  for (const KaDbObjectId& id : ids)
    Impl::getImpl(this)->append(id);
}

void KaDbIdBuffer::removeAll()
{
  assertWriteEnabled();
  Impl::getImpl(this)->clear();
  // Impl's clear() leaves the flags alone, so they are reset here; dwgInFields relies on that, as
  // it reads them before clearing.
  Impl::getImpl(this)->m_flags = 0;
}

KaSmartPtr<KaDbIdBufferIterator> KaDbIdBuffer::newIterator()
{
  assertReadEnabled();
  return KaDbIdBufferIterator::createObject(this);
}

KaResult KaDbIdBuffer::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  pImpl->m_flags = pFiler->rdUInt8();
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"id count %d", static_cast<int>(count)));
  pImpl->clear();
  const bool file = pFiler->filerType() == KaDb::kFileFiler;
  // Batches only split the loop: 70000 ids are read as 65535 and then 4465.
  for (KaInt32 done = 0; done < count;)
  {
    const KaInt32 batch = std::min(kBatch, count - done);
    for (KaInt32 i = 0; i < batch; ++i)
    {
      const KaDbObjectId id = pFiler->rdSoftPointerId();
      // Null ids are dropped only when reading a file; other filers get back as many entries as
      // were written.
      if (!file || !id.isNull())
        pImpl->append(id);
    }
    done += batch;
  }
  return eOk;
}

void KaDbIdBuffer::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dwgOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrUInt8(pImpl->m_flags);
  // Other filers get the count first and each id, erased ones too, so a copy keeps its length.
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    pFiler->wrInt32(static_cast<KaInt32>(pImpl->size()));
    pImpl->forEach([&](const KaDbObjectId& id) { pFiler->wrSoftPointerId(id); });
    return;
  }
  // The file keeps references apart from the data: the reader meets the count first.
  KaInt32 written = 0;
  pImpl->forEach([&](const KaDbObjectId& id) {
    // Erased ids are left out, so the count is known only after the walk and size() would be too
    // high.
    if (id.isErased())
      return;
    pFiler->wrSoftPointerId(id);
    ++written;
  });
  pFiler->wrInt32(written);
}

KaResult KaDbIdBuffer::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dxfInFields(pFiler);
  if (res != eOk)
    return res;
  if (!pFiler->atSubclassData(L"AcDbIdBuffer"))
    return eOk;
  Impl* pImpl = Impl::getImpl(this);
  while (!pFiler->atEOF())
  {
    const int code = pFiler->nextItem();
    // These codes open the next subclass, the extended data or the next object; the item is pushed
    // back for whoever reads that part. Ids read are added to those already held.
    if (code == 100 || code == 1001 || code == 0)
    {
      pFiler->pushBackItem();
      break;
    }
    if (code == 330)
      pImpl->append(pFiler->rdObjectId());
  }
  return eOk;
}

void KaDbIdBuffer::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbIdBuffer");
  Impl::getImpl(this)->forEach([&](const KaDbObjectId& id) { pFiler->wrObjectId(330, id); });
}

KaDbIdBufferIterator::KaDbIdBufferIterator(KaDbIdBuffer* pBuffer) : m_pBuffer(pBuffer) {}

KaSmartPtr<KaDbIdBufferIterator> KaDbIdBufferIterator::createObject(KaDbIdBuffer* pBuffer)
{
  if (!pBuffer)
    throw KaError(eNullObjectPointer);
  KaSmartPtr<KaDbIdBufferIterator> p = KaRxObjectImpl<KaDbIdBufferIterator>::createObject(pBuffer);
  p->start();
  return p;
}

void KaDbIdBufferIterator::start()
{
  m_at = {};
}

bool KaDbIdBufferIterator::done() const
{
  return Impl::getImpl(m_pBuffer.get())->atEnd(m_at);
}

void KaDbIdBufferIterator::next()
{
  Impl::getImpl(m_pBuffer.get())->step(m_at);
}

KaDbObjectId KaDbIdBufferIterator::id() const
{
  const Impl* pImpl = Impl::getImpl(m_pBuffer.get());
  // Past the end the answer is a null id, as at() does no check of its own.
  return pImpl->atEnd(m_at) ? KaDbObjectId() : pImpl->at(m_at);
}

bool KaDbIdBufferIterator::seek(const KaDbObjectId& id)
{
  const Impl* pImpl = Impl::getImpl(m_pBuffer.get());
  for (start(); !pImpl->atEnd(m_at); pImpl->step(m_at))
    if (pImpl->at(m_at) == id)
      return true;
  return false;
}

// The position already stands on the next id, so a loop that removes must not call next() as well,
// or it skips one. At the end nothing is removed.
void KaDbIdBufferIterator::removeCurrentId()
{
  m_pBuffer->assertWriteEnabled();
  Impl::getImpl(m_pBuffer.get())->removeAt(m_at);
}
