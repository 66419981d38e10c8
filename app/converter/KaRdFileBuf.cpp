/*
 * Serves reads of a file through a small set of cached pages. The position is m_pageOffset plus
 * the distance of m_pRead from m_pPageStart; seek, isEof and getByte set m_pageOffset and call
 * fill, which finds that page in the cache or reads it from the file, replacing the one used
 * longest ago when no record is free. m_filePosition follows where the C library file stands, so
 * reading on in order needs no seek. Large reads can bypass the cache through readPagesInto.
 */
#include "KaRdFileBuf.h"
#include "KaAlloc.h"
#include "KaError_CantOpenFile.h"
#include "KaError_FileException.h"
#include "KaRxSystemServices.h"

#include <algorithm>
#include <cstring>

KaRdFileBuf::~KaRdFileBuf()
{
  freePages();
}

void KaRdFileBuf::open(const KaString& path, KaUInt32 shareMode, KaUInt32 accessMode, KaUInt32 creationDisposition)
{
  if (accessMode & Zev::kFileWrite)
    throw KaError_CantOpenFile(path);
  // The base calls the virtual close first, which frees the pages of an earlier file before new
  // ones are allocated below.
  KaBaseFileBuf::open(path, shareMode, accessMode, creationDisposition);
  m_filePosition = 0;
  m_pageOffset = 0;
  m_bytesLeft = 0;
  m_pageBytes = 0;
  m_pRead = m_pPageStart = nullptr;
  m_currentPage = -1;
  m_pageReads = 0;
  // An empty file gets no pages; fill then meets a null buffer and reports that nothing is there.
  if (m_length == 0)
    return;
  for (Page& page : m_pages)
  {
    page.pBuffer = static_cast<KaUInt8*>(karxAlloc(m_BufSize));
    if (!page.pBuffer)
    {
      close();
      throw KaError(eOutOfMemory);
    }
    page.offset = -1;
    page.count = 0;
    page.stamp = -1;
  }
  seek(0, KaDb::kSeekFromStart);
}

void KaRdFileBuf::freePages()
{
  for (Page& page : m_pages)
  {
    karxFree(page.pBuffer);
    page = Page();
  }
  m_currentPage = -1;
  m_pRead = m_pPageStart = nullptr;
  m_bytesLeft = m_pageBytes = 0;
}

void KaRdFileBuf::close()
{
  freePages();
  KaBaseFileBuf::close();
}

void KaRdFileBuf::stampCurrent()
{
  if (m_currentPage >= 0)
    m_pages[m_currentPage].stamp = static_cast<KaInt32>(m_useCounter++);
}

bool KaRdFileBuf::fill()
{
  m_currentPage = -1;
  m_pRead = m_pPageStart = nullptr;
  if (!m_pages[0].pBuffer)
  {
    m_pageBytes = m_bytesLeft = 0;
    return false;
  }
  for (int i = 0; i < kPages; ++i)
  {
    if (m_pages[i].offset == m_pageOffset)
    {
      m_pPageStart = m_pRead = m_pages[i].pBuffer;
      m_pageBytes = m_bytesLeft = static_cast<KaInt32>(m_pages[i].count);
      m_currentPage = i;
      stampCurrent();
      return true;
    }
  }
  // The first free record, else the one used longest ago.
  int chosen = -1;
  for (int i = 0; i < kPages && chosen < 0; ++i)
    if (m_pages[i].offset == -1)
      chosen = i;
  if (chosen < 0)
  {
    chosen = 0;
    for (int i = 0; i < kPages; ++i)
    {
      if (m_pages[i].stamp < 0)
        m_pages[i].stamp = 0;
      if (m_pages[i].stamp < m_pages[chosen].stamp)
        chosen = i;
    }
  }
  Page& page = m_pages[chosen];
  // Once the page at 0 has been read in full the file stands at 8192, so the page at 8192 needs no
  // seek. A failed seek leaves -1, which matches no page and forces a seek next time.
  if (m_filePosition != m_pageOffset && ::fseeko(m_pFile, m_pageOffset, SEEK_SET) != 0)
  {
    m_filePosition = -1;
    m_pageBytes = m_bytesLeft = 0;
    return false;
  }
  const std::size_t count = std::fread(page.pBuffer, 1, m_BufSize, m_pFile);
  ++m_pageReads;
  m_filePosition = m_pageOffset + static_cast<KaInt64>(count);
  m_pageBytes = m_bytesLeft = static_cast<KaInt32>(count);
  if (count == 0)
  {
    std::clearerr(m_pFile);
    return false;
  }
  page.count = static_cast<KaUInt32>(count);
  page.offset = m_pageOffset;
  m_currentPage = chosen;
  m_pPageStart = m_pRead = page.pBuffer;
  stampCurrent();
  return true;
}

bool KaRdFileBuf::isEof()
{
  if (m_bytesLeft > 0)
    return false;
  if (m_length <= 0)
    return true;
  // Stepping on by the page's byte count leaves tell unchanged. In a file of 10000 bytes the last
  // page starts at 8192 and holds 1808, so the step gives 10000 and fill finds nothing; the count
  // is then 0 and further calls stay there.
  m_pageOffset += m_pageBytes;
  return !fill();
}

KaUInt64 KaRdFileBuf::tell()
{
  return static_cast<KaUInt64>(m_pageOffset + (m_pRead - m_pPageStart));
}

void KaRdFileBuf::truncate()
{
  // A stream that only reads never changes its file.
  throw KaError(eNotApplicable);
}

KaUInt64 KaRdFileBuf::seek(KaInt64 offset, KaDb::FilerSeekType seekType)
{
  KaInt64 target = offset;
  if (seekType == KaDb::kSeekFromCurrent)
    target = static_cast<KaInt64>(tell()) + offset;
  else if (seekType == KaDb::kSeekFromEnd)
    target = m_length + offset;
  if (target < 0 && seekType >= KaDb::kSeekFromStart && seekType <= KaDb::kSeekFromEnd)
    throw KaError_FileException(eFileInternalErr, m_fileName);
  if (!m_pFile)
    throw KaError_FileException(eFileInternalErr, m_fileName);
  if (m_currentPage >= 0 && m_pageOffset <= target && target < m_pageOffset + m_pageBytes)
  {
    m_pRead = m_pPageStart + (target - m_pageOffset);
    m_bytesLeft = m_pageBytes - static_cast<KaInt32>(target - m_pageOffset);
    return static_cast<KaUInt64>(target);
  }
  // The mask rounds down to the start of the page: 20000 gives 16384, and the read pointer then
  // goes 3616 bytes into it.
  m_pageOffset = target & m_PosMask;
  if (!fill())
  {
    m_pRead = m_pPageStart = nullptr;
    m_bytesLeft = m_pageBytes = 0;
    if (target < m_length)
      throw KaError(eEndOfFile);
    // At or past the end: positioned there with nothing to read.
    m_pageOffset = target;
    return static_cast<KaUInt64>(target);
  }
  m_pRead = m_pPageStart + (target - m_pageOffset);
  // This can turn negative: in a file of 10000 bytes, seeking to 12000 loads the 1808 bytes at
  // 8192 and leaves -2000. Tests for an exhausted page therefore use <= 0, not == 0.
  m_bytesLeft = m_pageBytes - static_cast<KaInt32>(target - m_pageOffset);
  return static_cast<KaUInt64>(target);
}

KaUInt8 KaRdFileBuf::getByte()
{
  stampCurrent();
  if (m_bytesLeft <= 0)
  {
    m_pageOffset += m_pageBytes;
    if (!fill())
    {
      m_pRead = m_pPageStart = nullptr;
      m_bytesLeft = m_pageBytes = 0;
      throw KaError(eEndOfFile);
    }
  }
  --m_bytesLeft;
  return *m_pRead++;
}

void KaRdFileBuf::getBytes(void* pBuffer, KaUInt32 nBytes)
{
  // Checked up front in 64 bits, so a request beyond the known length throws with nothing copied
  // and the position kept.
  if (static_cast<KaInt64>(tell()) + static_cast<KaInt64>(nBytes) > m_length)
    throw KaError(eEndOfFile);
  if (nBytes == 0)
    return;
  stampCurrent();
  KaUInt8* pOut = static_cast<KaUInt8*>(pBuffer);
  KaUInt32 remaining = nBytes;
  // From position 8000, a read of 20000 bytes takes 192 from the current page, 16384 straight from
  // the file and the last 3424 from the page at 24576, which isEof loads.
  while (remaining)
  {
    // Whole pages past the current one go from the file straight into the caller's buffer: a large read is
    // one copy, not one per page and another out of it.
    if (m_bytesLeft <= 0 && remaining >= static_cast<KaUInt32>(m_BufSize) && readPagesInto(pOut, remaining))
      continue;
    if (isEof())
      break;
    const KaUInt32 chunk = std::min(static_cast<KaUInt32>(m_bytesLeft), remaining);
    std::memcpy(pOut, m_pRead, chunk);
    pOut += chunk;
    m_pRead += chunk;
    m_bytesLeft -= static_cast<KaInt32>(chunk);
    remaining -= chunk;
  }
  if (remaining)
    throw KaError(eEndOfFile);
}

bool KaRdFileBuf::readPagesInto(KaUInt8*& pOut, KaUInt32& remaining)
{
  const KaInt64 offset = m_pageOffset + m_pageBytes; // a page's start: only the file's last page is short
  const std::size_t size = remaining / static_cast<KaUInt32>(m_BufSize) * static_cast<std::size_t>(m_BufSize);
  if ((offset & ~m_PosMask) != 0 || !m_pFile)
    return false;
  if (m_filePosition != offset && ::fseeko(m_pFile, offset, SEEK_SET) != 0)
  {
    m_filePosition = -1;
    return false;
  }
  const std::size_t count = std::fread(pOut, 1, size, m_pFile);
  m_filePosition = offset + static_cast<KaInt64>(count);
  if (count != size)
  {
    // The file ends before its length said: the page way below reports it.
    std::clearerr(m_pFile);
    // pOut and remaining are untouched here, so the page-by-page copy starts at the same place and
    // overwrites whatever arrived.
    return false;
  }
  m_pageReads += static_cast<KaUInt32>(size / static_cast<std::size_t>(m_BufSize));
  // Positioned after them with no page current; the next byte wanted reads its page.
  m_pageOffset = offset + static_cast<KaInt64>(size);
  // With a count of 0 the step in isEof and getByte adds nothing, and m_pageOffset is already the
  // page they load.
  m_pageBytes = m_bytesLeft = 0;
  m_pRead = m_pPageStart = nullptr;
  m_currentPage = -1;
  pOut += size;
  remaining -= static_cast<KaUInt32>(size);
  return true;
}

void KaRdFileBuf::putByte(KaUInt8)
{
  throw KaError(eNotApplicable);
}

void KaRdFileBuf::putBytes(const void*, KaUInt32)
{
  throw KaError(eNotApplicable);
}
