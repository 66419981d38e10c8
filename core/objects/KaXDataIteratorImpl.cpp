/*
 * Implements the pre-R21 item layout and the byte moves under the cursor. Reading goes from the
 * code byte to the value type and from there to the value size, and next adds code and value sizes
 * to reach the following item; type and size are cached and must be cleared whenever the position
 * moves. Setters write through writeRaw, which checks the code, makes room by appending or
 * splicing, and then stores code and value.
 */
#include "KaXDataIteratorImpl.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"
#include "KaXDataIterator.h"

#include <cstring>

void kaXDataSplice(KaBinaryData& bytes, KaUInt32 offset, KaUInt32 oldLength, KaUInt32 newLength)
{
  const KaUInt32 size = static_cast<KaUInt32>(bytes.size());
  if (offset > size || oldLength > size - offset)
    throw KaError(eInvalidInput);
  const KaUInt32 tail = size - offset - oldLength;
  // Growing resizes before moving the tail, shrinking moves it before resizing, or tail bytes
  // would be lost. Replacing 4 bytes at offset 5 of 20 by 10 gives 26 bytes: the 11 tail bytes
  // move from 9 to 15, and bytes 9 to 14 are zeroed.
  if (newLength > oldLength)
  {
    bytes.resize(size + (newLength - oldLength));
    KaUInt8* p = bytes.asArrayPtr();
    std::memmove(p + offset + newLength, p + offset + oldLength, tail);
    std::memset(p + offset + oldLength, 0, newLength - oldLength);
  }
  else if (newLength < oldLength)
  {
    KaUInt8* p = bytes.asArrayPtr();
    std::memmove(p + offset + newLength, p + offset + oldLength, tail);
    bytes.resize(size - (oldLength - newLength));
  }
}

std::string kaXDataRecodedBlock(std::string_view block, const std::function<std::string(std::string_view)>& recode,
                                int codePage)
{
  KaBinaryData bytes;
  bytes.resize(static_cast<KaUInt32>(block.size()));
  if (!block.empty())
    std::memcpy(bytes.asArrayPtr(), block.data(), block.size());
  KaXDataIteratorImpl cursor;
  cursor.init(&bytes, 0, static_cast<KaUInt32>(bytes.size()));
  // A KaError ends the walk at the damaged item; the texts recoded before it stay recoded in the
  // copy.
  try
  {
    cursor.recodeText(recode, codePage);
  }
  catch (const KaError&)
  {
  }
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

KaXDataIteratorImpl* KaXDataIteratorImpl::getImpl(const KaXDataIterator* pIter)
{
  return pIter ? pIter->m_pImpl : nullptr;
}

void KaXDataIteratorImpl::init(KaBinaryData* pBuffer, KaUInt32 position, KaUInt32 end)
{
  m_pBuffer = pBuffer;
  m_position = position;
  m_first = position;
  m_end = end;
  clearCache();
}

void KaXDataIteratorImpl::start()
{
  m_position = m_first;
  clearCache();
}

void KaXDataIteratorImpl::next()
{
  // Both sizes are read at the old position, so the cache may be cleared only afterwards; if
  // dataSize throws, the position is unchanged.
  m_position += restypeSize() + dataSize();
  clearCache();
}

KaUInt32 KaXDataIteratorImpl::bufferSize() const
{
  return m_pBuffer ? static_cast<KaUInt32>(m_pBuffer->size()) : 0;
}

int KaXDataIteratorImpl::type()
{
  if (m_type < 0)
    m_type = KaDxfCode::_getType(curRestype());
  return m_type;
}

KaUInt8* KaXDataIteratorImpl::data()
{
  return m_pBuffer->asArrayPtr() + m_position + restypeSize();
}

int KaXDataIteratorImpl::curRestype() const
{
  if (m_position >= bufferSize())
    throw KaError(eInvalidGroupCode);
  return 1000 + m_pBuffer->data()[m_position];
}

void KaXDataIteratorImpl::checkCode(int code)
{
  if (code < 1000 || code > 1255 || KaDxfCode::_getType(code) == KaDxfCode::kNone)
    throw KaError(eInvalidGroupCode);
}

void KaXDataIteratorImpl::setRestype(int code)
{
  checkCode(code);
  m_pBuffer->asArrayPtr()[m_position] = static_cast<KaUInt8>(code - 1000);
  m_type = -1;
}

void KaXDataIteratorImpl::need(KaUInt32 n)
{
  const KaUInt32 size = bufferSize();
  // Computed in 64 bits so that a position near the 32-bit limit cannot wrap; the first test below
  // keeps size - first from going below zero.
  const KaUInt64 first = static_cast<KaUInt64>(m_position) + restypeSize();
  if (first > size || n > size - first)
    throw KaError(eInvalidGroupCode);
}

KaUInt32 KaXDataIteratorImpl::dataSize()
{
  // Zero stands for not yet known. The result is what the item claims: the length bytes read here
  // are checked, the whole value is not, so readers still call need.
  if (m_dataSize)
    return m_dataSize;
  const int code = curRestype();
  KaUInt32 n = 0;
  switch (type())
  {
  case KaDxfCode::kName:
  case KaDxfCode::kString:
    if (code == 1002)
      n = 1;
    else
    {
      need(3);
      KaInt16 count;
      std::memcpy(&count, data(), 2);
      if (count < 0)
        throw KaError(eInvalidGroupCode);
      // A text of 5 bytes has size 8: two count bytes, the code-page byte and the text.
      n = static_cast<KaUInt32>(count) + 3;
    }
    break;
  case KaDxfCode::kBinaryChunk:
    need(1);
    n = static_cast<KaUInt32>(data()[0]) + 1;
    break;
  case KaDxfCode::kNone:
    throw KaError(eInvalidGroupCode);
  default: // layer names are held as handles
    n = KaDxfCode::fixedSize(type());
  }
  m_dataSize = n;
  return n;
}

void KaXDataIteratorImpl::beforeWriteItem(KaUInt32 n)
{
  // A position beyond the end is pulled back to it, so that appending leaves no gap.
  if (m_position >= bufferSize())
  {
    m_position = bufferSize();
    m_pBuffer->resize(m_position + restypeSize() + n);
  }
  else
    kaXDataSplice(*m_pBuffer, m_position + restypeSize(), dataSize(), n);
  m_dataSize = n;
}

void KaXDataIteratorImpl::writeRaw(int code, const void* pBytes, KaUInt32 n)
{
  checkCode(code);
  // Room is made before the new code is stored, because dataSize must measure the old value by its
  // old code.
  beforeWriteItem(n);
  setRestype(code);
  if (n)
    std::memcpy(data(), pBytes, n);
  m_dataSize = n;
}

bool KaXDataIteratorImpl::holdsNarrowText()
{
  return (type() == KaDxfCode::kName || type() == KaDxfCode::kString) && curRestype() != 1002;
}

void KaXDataIteratorImpl::recodeText(const std::function<std::string(std::string_view)>& recode, int codePage)
{
  for (clearCache(); m_position < bufferSize(); next())
  {
    if (!holdsNarrowText())
      continue;
    need(dataSize());
    const KaUInt32 count = dataSize() - 3;
    const std::string text = recode(std::string_view(reinterpret_cast<const char*>(data() + 3), count));
    if (text.size() > maxTextBytes())
      continue;
    const KaUInt32 n = static_cast<KaUInt32>(text.size());
    beforeWriteItem(3 + n);
    // Fetched only now, as beforeWriteItem may have moved the storage; the code byte is still
    // right, so just the value is rewritten. A count of 300 becomes 0x2C, 0x01.
    KaUInt8* p = data();
    p[0] = static_cast<KaUInt8>(n);
    p[1] = static_cast<KaUInt8>(n >> 8);
    p[2] = static_cast<KaUInt8>(codePage);
    std::memcpy(p + 3, text.data(), n);
  }
}

KaString KaXDataIteratorImpl::getString()
{
  if (curRestype() == 1002)
  {
    need(1);
    return data()[0] == 1 ? KaString(L"}") : KaString(L"{");
  }
  need(3);
  KaInt16 count;
  std::memcpy(&count, data(), 2);
  if (count < 0)
    throw KaError(eInvalidGroupCode);
  need(3 + static_cast<KaUInt32>(count));
  // Narrow text is UTF-8 in this system whatever code page was recorded.
  return KaString(kaUtf8ToWide(std::string_view(reinterpret_cast<const char*>(data() + 3), static_cast<std::size_t>(count))));
}

void KaXDataIteratorImpl::setString(int code, const KaString& value)
{
  checkCode(code);
  if (code == 1002)
  {
    // Anything but a leading closing brace, the empty string included, is stored as an opening
    // one.
    const KaUInt8 b = (value.getLength() > 0 && value[0] == L'}') ? 1 : 0;
    writeRaw(code, &b, 1);
    return;
  }
  const std::string narrow = value.toUtf8();
  // The limit is on UTF-8 bytes, not characters, as the count is a signed 16-bit number.
  if (narrow.size() > 0x7FFF)
    throw KaError(eInvalidInput, L"string too long for an extended-data item");
  std::string bytes(3 + narrow.size(), '\0');
  const KaInt16 count = static_cast<KaInt16>(narrow.size());
  std::memcpy(bytes.data(), &count, 2);
  KaRxSystemServices* pSys = karxSystemServices();
  bytes[2] = static_cast<char>(pSys ? pSys->systemCodePage() : 0);
  std::memcpy(bytes.data() + 3, narrow.data(), narrow.size());
  writeRaw(code, bytes.data(), static_cast<KaUInt32>(bytes.size()));
}

KaDbHandle KaXDataIteratorImpl::getHandle()
{
  need(8);
  const KaUInt8* p = data();
  KaUInt64 v = 0;
  // Each step makes room for a lower byte: final bytes 0x01, 0xF4 build 0x1F4.
  for (int i = 0; i < 8; ++i)
    v = (v << 8) | p[i];
  return KaDbHandle(v);
}

void KaXDataIteratorImpl::setHandle(int code, const KaDbHandle& value)
{
  KaUInt8 bytes[8];
  KaUInt64 v = value;
  for (int i = 7; i >= 0; --i)
  {
    bytes[i] = static_cast<KaUInt8>(v & 0xFF);
    v >>= 8;
  }
  writeRaw(code, bytes, 8);
}
