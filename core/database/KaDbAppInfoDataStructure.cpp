/*
 * Parses an application-information block from a stream into a header value, a name and GUID-keyed
 * texts. read() lends the stream to m_pStream for the duration of readBody(), which does the
 * parsing through the static read helpers. Results gather in locals and reach the members only at
 * the end, so a failed read leaves the earlier contents in place.
 */
#include "KaDbAppInfoDataStructure.h"
#include "KaDbAppInfoRecordSetImpl.h"
#include "KaError.h"
#include "KaStreamBuf.h"

#include <utility>

namespace
{
// Bytes the smallest record takes: its GUID and an empty string's count.
constexpr KaUInt64 kMinRecordBytes = 16 + 2;

KaUInt64 bytesLeft(KaStreamBuf* pStream)
{
  const KaUInt64 length = pStream->length();
  const KaUInt64 position = pStream->tell();
  // A position at or past the end counts as nothing left; the unsigned subtraction would otherwise
  // wrap to a huge number.
  return position < length ? length - position : 0;
}

// Forgets the stream however the reading ends.
class StreamHold
{
public:
  // The slot is held by reference, so the destructor clears the caller's own pointer, also when an
  // exception unwinds the reading.
  StreamHold(KaStreamBuf*& pSlot, KaStreamBuf* pStream) : m_pSlot(pSlot) { m_pSlot = pStream; }
  ~StreamHold() { m_pSlot = nullptr; }
  StreamHold(const StreamHold&) = delete;
  StreamHold& operator=(const StreamHold&) = delete;

private:
  KaStreamBuf*& m_pSlot;
};
} // namespace

KaDbAppInfoDataStructure::KaDbAppInfoDataStructure() = default;
KaDbAppInfoDataStructure::~KaDbAppInfoDataStructure() = default;

KaUInt32 KaDbAppInfoDataStructure::readUInt32(KaStreamBuf* pStream)
{
  KaUInt8 b[4];
  pStream->getBytes(b, 4);
  // Each byte is widened before the shift; a plain byte would be promoted to int, where a shift by
  // 24 can reach the sign bit.
  return KaUInt32(b[0]) | (KaUInt32(b[1]) << 8) | (KaUInt32(b[2]) << 16) | (KaUInt32(b[3]) << 24);
}

KaGUID KaDbAppInfoDataStructure::readGuid(KaStreamBuf* pStream)
{
  KaGUID guid;
  pStream->getBytes(guid.bytes().data(), 16);
  return guid;
}

KaString KaDbAppInfoDataStructure::readString(KaStreamBuf* pStream)
{
  KaUInt8 b[2];
  pStream->getBytes(b, 2);
  const KaUInt32 count = KaUInt32(b[0]) | (KaUInt32(b[1]) << 8);
  // A count of zero has not even a terminator. Returning here also keeps count - 1 below from
  // wrapping around.
  if (count == 0)
    return KaString();
  if (KaUInt64(count) * 2 > bytesLeft(pStream))
    throw KaError(eEndOfFile, KaString(L"application-information string"));
  std::wstring text;
  text.reserve(count - 1);
  for (KaUInt32 i = 0; i < count; ++i)
  {
    pStream->getBytes(b, 2);
    // The last unit is the terminator; units are kept one for one, surrogates uncombined.
    if (i + 1 < count)
      text += static_cast<wchar_t>(KaUInt32(b[0]) | (KaUInt32(b[1]) << 8));
  }
  return KaString(std::move(text));
}

void KaDbAppInfoDataStructure::readBody()
{
  KaStreamBuf* pStream = m_pStream;
  const KaUInt32 headerValue = readUInt32(pStream);
  KaString name = readString(pStream);
  // The division bounds the loop before it starts: with 40 bytes left, 40 / 18 allows at most 2
  // records. Longer texts can still run out of bytes later, which readString() checks for itself.
  const KaUInt32 count = readUInt32(pStream);
  // A count from the file is believed only as far as the bytes left can hold its records.
  if (count > bytesLeft(pStream) / kMinRecordBytes)
    throw KaError(eEndOfFile, KaString(L"application-information record count"));
  std::vector<KaGUID> guids;
  RecordMap records;
  for (KaUInt32 i = 0; i < count; ++i)
  {
    const KaGUID guid = readGuid(pStream);
    KaString text = readString(pStream);
    guids.push_back(guid);
    records[guid] = std::move(text);
  }
  // Everything has been read by now, so no stream error can leave the members half replaced.
  m_headerValue = headerValue;
  m_name = std::move(name);
  m_guids = std::move(guids);
  m_records = std::move(records);
}

KaDbAppInfoDataStructure& KaDbAppInfoDataStructure::read(KaStreamBuf* pStream)
{
  if (!pStream)
    throw KaError(eNullObjectPointer);
  StreamHold hold(m_pStream, pStream);
  readBody();
  return *this;
}

KaSharedPtr<KaDbAppInfoRecordSet> KaDbAppInfoDataStructure::getRecordSet() const
{
  return KaSharedPtr<KaDbAppInfoRecordSet>(new KaDbAppInfoRecordSetImpl(m_records));
}
