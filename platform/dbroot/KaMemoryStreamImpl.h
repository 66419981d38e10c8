#ifndef KA_MEMORY_STREAM_IMPL_H
#define KA_MEMORY_STREAM_IMPL_H

#include "KaAlloc.h"
#include "KaDb.h"
#include "KaError.h"

#include <cstring>
#include <limits>

// An in-memory byte stream kept in a chain of fixed-size pages. Writing never moves stored bytes:
// pages are only appended, and the page of an offset is the one starting at the offset rounded down
// to a page. TBase is the interface the stream is offered through (a stream buffer, or an empty
// base when a filer embeds the stream).
template <class TBase>
class KaMemoryStreamImpl : public TBase
{
public:
  explicit KaMemoryStreamImpl(KaUInt32 pageDataSize = 8192) : m_nPageDataSize(pageDataSize ? pageDataSize : 1) {}
  KaMemoryStreamImpl(const KaMemoryStreamImpl&) = delete;
  KaMemoryStreamImpl& operator=(const KaMemoryStreamImpl&) = delete;
  ~KaMemoryStreamImpl() { freePagesAfter(nullptr); }

  bool isEof() { return m_nPosition >= m_nLength; }
  KaUInt64 tell() { return m_nPosition; }
  KaUInt64 length() { return m_nLength; }
  KaUInt32 pageDataSize() const { return m_nPageDataSize; }
  KaUInt64 pageCount() const { return m_nPages; }
  KaUInt64 allocated() const { return m_nPages * m_nPageDataSize; }

  // Pages hold offsets by their size, so the size changes only while there are none.
  void setPageDataSize(KaUInt32 pageDataSize)
  {
    if (m_nPages)
      throw KaError(eNotApplicable, KaString(L"page size of a stream with pages"));
    m_nPageDataSize = pageDataSize ? pageDataSize : 1;
  }

  // Adds pages until at least nBytes fit.
  void reserve(KaUInt64 nBytes)
  {
    while (allocated() < nBytes)
      addPage();
  }

  void rewind()
  {
    m_nPosition = 0;
    m_pCurrent = m_pFirst;
  }

  // Cuts the data at the position and gives back the pages after the position's page.
  void truncate()
  {
    if (!m_pCurrent)
      return;
    freePagesAfter(m_pCurrent);
    m_nLength = m_nPosition;
  }

  KaUInt64 seek(KaInt64 offset, KaDb::FilerSeekType seekType)
  {
    KaUInt64 target = 0;
    switch (seekType)
    {
    case KaDb::kSeekFromStart:
      if (offset == 0)
      {
        rewind();
        return 0;
      }
      target = static_cast<KaUInt64>(offset);
      break;
    case KaDb::kSeekFromCurrent:
      target = m_nPosition + static_cast<KaUInt64>(offset);
      break;
    case KaDb::kSeekFromEnd:
      target = m_nLength + static_cast<KaUInt64>(offset);
      break;
    default:
      throw KaError(eInvalidInput, KaString(L"seek origin"));
    }
    if (target == m_nPosition)
      return m_nPosition;
    // Compared unsigned, so a target before the start is refused here too.
    if (target > m_nLength)
      throw KaError(eEndOfFile);
    m_pCurrent = findPage(target);
    m_nPosition = target;
    return m_nPosition;
  }

  KaUInt8 getByte()
  {
    if (m_nPosition >= m_nLength)
      throw KaError(eEndOfFile);
    KaUInt8 value = data(m_pCurrent)[offsetInPage()];
    advance(1);
    return value;
  }

  void getBytes(void* pBuffer, KaUInt32 nBytes)
  {
    if (nBytes == 0)
      return;
    if (m_nPosition > m_nLength || nBytes > m_nLength - m_nPosition)
      throw KaError(eEndOfFile);
    KaUInt8* pOut = static_cast<KaUInt8*>(pBuffer);
    while (nBytes)
    {
      KaUInt32 chunk = chunkAtPosition(nBytes);
      std::memcpy(pOut, data(m_pCurrent) + offsetInPage(), chunk);
      pOut += chunk;
      nBytes -= chunk;
      advance(chunk);
    }
  }

  void putByte(KaUInt8 value)
  {
    if (!m_pCurrent)
      addPage();
    data(m_pCurrent)[offsetInPage()] = value;
    advance(1);
    if (m_nPosition > m_nLength)
      m_nLength = m_nPosition;
  }

  void putBytes(const void* pBuffer, KaUInt32 nBytes)
  {
    if (nBytes == 0)
      return;
    if (nBytes > std::numeric_limits<KaUInt64>::max() - m_nPosition)
      throw KaError(eOutOfRange);
    const KaUInt8* pIn = static_cast<const KaUInt8*>(pBuffer);
    while (nBytes)
    {
      if (!m_pCurrent)
        addPage();
      KaUInt32 chunk = chunkAtPosition(nBytes);
      std::memcpy(data(m_pCurrent) + offsetInPage(), pIn, chunk);
      pIn += chunk;
      nBytes -= chunk;
      advance(chunk);
      if (m_nPosition > m_nLength)
        m_nLength = m_nPosition;
    }
  }

private:
  struct Page
  {
    Page* pNext;
    Page* pPrev;
    KaUInt64 start;
  };

  static KaUInt8* data(Page* pPage) { return reinterpret_cast<KaUInt8*>(pPage + 1); }
  KaUInt32 offsetInPage() const { return static_cast<KaUInt32>(m_nPosition % m_nPageDataSize); }
  KaUInt32 chunkAtPosition(KaUInt32 nWanted) const
  {
    KaUInt32 room = m_nPageDataSize - offsetInPage();
    return nWanted < room ? nWanted : room;
  }

  // Moves the position within the current page; leaving its last byte makes the next page current,
  // which is null at the end of the chain.
  void advance(KaUInt32 nBytes)
  {
    m_nPosition += nBytes;
    if (m_nPosition % m_nPageDataSize == 0)
      m_pCurrent = m_pCurrent->pNext;
  }

  // Appends a page; it becomes current only when there is none, which is exactly when the position
  // sits on the boundary where the new page starts.
  void addPage()
  {
    Page* pPage = static_cast<Page*>(karxAlloc(sizeof(Page) + m_nPageDataSize));
    if (!pPage)
      throw KaError(eOutOfMemory);
    pPage->pNext = nullptr;
    pPage->pPrev = m_pLast;
    pPage->start = m_pLast ? m_pLast->start + m_nPageDataSize : 0;
    if (m_pLast)
      m_pLast->pNext = pPage;
    else
      m_pFirst = pPage;
    m_pLast = pPage;
    if (!m_pCurrent)
      m_pCurrent = pPage;
    ++m_nPages;
  }

  // The page holding target, or null when target is the boundary just past the last page. The walk
  // starts from the first, the current or the last page, whichever is nearest.
  Page* findPage(KaUInt64 target) const
  {
    const KaUInt64 pageStart = target - target % m_nPageDataSize;
    Page* pFrom = nullptr;
    bool forward = true;
    if (target == m_nLength)
      pFrom = m_pLast;
    else if (m_pCurrent && target >= m_pCurrent->start)
    {
      pFrom = m_pCurrent;
      if (m_nLength - target < target - m_pCurrent->start)
      {
        pFrom = m_pLast;
        forward = false;
      }
    }
    else if (m_pCurrent)
    {
      pFrom = m_pCurrent;
      forward = false;
      if (target < m_pCurrent->start - target)
      {
        pFrom = m_pFirst;
        forward = true;
      }
    }
    else if (target <= m_nLength - target)
      pFrom = m_pFirst;
    else
    {
      pFrom = m_pLast;
      forward = false;
    }
    Page* p = pFrom;
    if (forward)
    {
      while (p && p->start < pageStart)
        p = p->pNext;
    }
    else
    {
      while (p && p->start > pageStart)
        p = p->pPrev;
    }
    return p;
  }

  // Frees every page after pKeep (all of them for null); pKeep becomes the last page.
  void freePagesAfter(Page* pKeep)
  {
    Page* p = pKeep ? pKeep->pNext : m_pFirst;
    while (p)
    {
      Page* pNext = p->pNext;
      karxFree(p);
      --m_nPages;
      p = pNext;
    }
    if (pKeep)
      pKeep->pNext = nullptr;
    else
      m_pFirst = m_pCurrent = nullptr;
    m_pLast = pKeep;
  }

  KaUInt64 m_nPages = 0;
  Page* m_pFirst = nullptr;
  Page* m_pCurrent = nullptr;
  Page* m_pLast = nullptr;
  KaUInt64 m_nPosition = 0;
  KaUInt64 m_nLength = 0;
  KaUInt32 m_nPageDataSize;
};

#endif
