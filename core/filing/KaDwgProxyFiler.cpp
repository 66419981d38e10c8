/*
 * Keeps a proxy's data in up to three parts: plain values in the base stream, strings in an
 * optional second stream, and object ids with their reference kinds in m_ids. openR or openW binds
 * the buffers and decides whether there is a string stream. After writing, close has to run,
 * because it sets the final bit sizes on the buffers.
 */
#include "KaDwgProxyFiler.h"
#include "KaBitBinaryData.h"
#include "KaDwgR21Stream.h"
#include "KaProxyStuff.h"
#include "KaRxObjectImpl.h"

KaDwgProxyFiler::KaDwgProxyFiler() = default;
KaDwgProxyFiler::~KaDwgProxyFiler() = default;

void KaDwgProxyFiler::openR(KaBitBinaryData* pData, KaBitBinaryData* pStrings)
{
  KaDwgStream::openR(pData);
  m_pData = pData;
  m_pStrings = nullptr;
  m_pStringStream = nullptr;
  // An empty string buffer counts as none, and rdString then reads from the main data.
  if (pStrings && pStrings->bitSize() != 0)
  {
    m_pStringStream = KaRxObjectImpl<KaDwgR21Stream, KaDwgStream>::createObject();
    m_pStringStream->openR(pStrings);
  }
  // Reading restarts at the first id, but m_ids is left as it is: the list has to be filled for
  // the data being read.
  m_nIdIndex = 0;
}

void KaDwgProxyFiler::openW(KaBitBinaryData* pData, KaBitBinaryData* pStrings)
{
  KaDwgStream::openW(pData);
  m_pData = pData;
  // A negative index makes rdObjectIdRef throw, so ids cannot be read while writing; the wr calls
  // append and do not use it.
  m_nIdIndex = -1;
  m_pStrings = pStrings;
  m_pStringStream = nullptr;
  if (pStrings)
  {
    m_pStringStream = KaRxObjectImpl<KaDwgR21Stream, KaDwgStream>::createObject();
    m_pStringStream->openW(pStrings);
  }
  m_ids.setLogicalLength(0);
}

void KaDwgProxyFiler::close()
{
  if (isWriting() && m_pData)
  {
    // Everything written is kept, also when the position was moved back before closing.
    const KaUInt64 bits = length();
    seek(0, KaDb::kSeekFromEnd);
    KaDwgStream::close();
    m_pData->setBitSize(bits);
    if (m_pStringStream.get() && m_pStrings)
    {
      const KaUInt64 stringBits = m_pStringStream->length();
      m_pStringStream->seek(0, KaDb::kSeekFromEnd);
      m_pStringStream->close();
      m_pStrings->setBitSize(stringBits);
    }
  }
  else
    KaDwgStream::close();
  m_pStringStream = nullptr;
  m_pData = nullptr;
  m_pStrings = nullptr;
}

KaDb::FilerType KaDwgProxyFiler::filerType() const
{
  return KaDb::kFileFiler;
}

KaDb::DwgVersion KaDwgProxyFiler::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  // When proxy data is set, its own format decides the version reported, in place of the stream's.
  if (m_pProxyData)
    return m_pProxyData->drawingFormat(pMaintReleaseVer);
  return KaDwgStream::dwgVersion(pMaintReleaseVer);
}

KaDbDatabase* KaDwgProxyFiler::database() const
{
  return m_pDatabase;
}

bool KaDwgProxyFiler::isPersistentMode() const
{
  return true;
}

KaString KaDwgProxyFiler::rdString()
{
  if (m_pStringStream.get())
    return m_pStringStream->rdString();
  return KaDwgStream::rdString();
}

void KaDwgProxyFiler::wrString(const KaString& value)
{
  if (m_pStringStream.get())
    m_pStringStream->wrString(value);
  else
    KaDwgStream::wrString(value);
}

KaDbObjectId KaDwgProxyFiler::rdObjectIdRef(KaDb::ReferenceType* pRefType)
{
  // Running past the list throws instead of giving a null id: with two ids, indexes 0 and 1 are
  // served and the third read fails.
  if (m_nIdIndex < 0 || static_cast<KaUInt32>(m_nIdIndex) >= m_ids.size())
    throw KaError_InvalidIndex();
  const KaDbTypedId& typed = m_ids[static_cast<KaUInt32>(m_nIdIndex)];
  ++m_nIdIndex;
  if (pRefType)
    *pRefType = typed.type;
  return typed.id;
}

KaDbObjectId KaDwgProxyFiler::rdSoftOwnershipId()
{
  // The kind asked for is not compared with the stored one; ids come back by position, so reads
  // must follow the order of the list.
  return rdObjectIdRef();
}

KaDbObjectId KaDwgProxyFiler::rdHardOwnershipId()
{
  return rdObjectIdRef();
}

KaDbObjectId KaDwgProxyFiler::rdHardPointerId()
{
  return rdObjectIdRef();
}

KaDbObjectId KaDwgProxyFiler::rdSoftPointerId()
{
  return rdObjectIdRef();
}

void KaDwgProxyFiler::wrSoftOwnershipId(const KaDbObjectId& id)
{
  // No bits go to the stream for an id, so length() does not cover the ids.
  m_ids.append(KaDbTypedId{id, KaDb::kSoftOwnershipRef});
}

void KaDwgProxyFiler::wrHardOwnershipId(const KaDbObjectId& id)
{
  m_ids.append(KaDbTypedId{id, KaDb::kHardOwnershipRef});
}

void KaDwgProxyFiler::wrSoftPointerId(const KaDbObjectId& id)
{
  m_ids.append(KaDbTypedId{id, KaDb::kSoftPointerRef});
}

void KaDwgProxyFiler::wrHardPointerId(const KaDbObjectId& id)
{
  m_ids.append(KaDbTypedId{id, KaDb::kHardPointerRef});
}

KaUInt64 KaDwgProxyFiler::getStringStreamSizeInBits() const
{
  return m_pStringStream.get() ? m_pStringStream->length() : 0;
}
