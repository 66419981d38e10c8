#include "KaDbXrecordIteratorImpl.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"

#include <cstring>
#include <string>

namespace
{
constexpr KaUInt32 kMaxCount = 0xFFFF;
constexpr KaUInt32 kMaxChunk = 0xFF;

template <class T>
T readLe(const KaUInt8* p)
{
  KaUInt64 v = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    v = (v << 8) | p[i];
  T out;
  if constexpr (sizeof(T) == 8)
    std::memcpy(&out, &v, 8);
  else
    out = static_cast<T>(v);
  return out;
}

template <class T>
void writeLe(KaUInt8* p, T value)
{
  KaUInt64 v = 0;
  if constexpr (sizeof(T) == 8)
    std::memcpy(&v, &value, 8);
  else
    v = static_cast<KaUInt64>(static_cast<std::make_unsigned_t<T>>(value));
  for (std::size_t i = 0; i < sizeof(T); ++i)
    p[i] = static_cast<KaUInt8>(v >> (8 * i));
}

// Zero, subnormal, infinite and not-a-number bytes carry no usable value.
double readDouble(const KaUInt8* p)
{
  const KaUInt64 bits = readLe<KaUInt64>(p);
  const KaUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

bool isStringType(int type)
{
  return type == KaDxfCode::kName || type == KaDxfCode::kString || type == KaDxfCode::kLayerName ||
         type == KaDxfCode::kHandle;
}
} // namespace

int KaDbXrecordIteratorImpl::itemType(int code)
{
  const int type = KaDxfCode::_getType(code);
  if (KaDxfCode::isId(type) && code > 4999)
    return KaDxfCode::kNone;
  return type;
}

KaUInt32 KaDbXrecordIteratorImpl::remaining() const
{
  const KaUInt64 first = static_cast<KaUInt64>(m_position) + 2;
  return first >= bufferSize() ? 0 : static_cast<KaUInt32>(bufferSize() - first);
}

int KaDbXrecordIteratorImpl::curRestype() const
{
  if (static_cast<KaUInt64>(m_position) + 2 > bufferSize())
    throw KaError(eInvalidGroupCode);
  return readLe<KaUInt16>(m_pBuffer->data() + m_position);
}

void KaDbXrecordIteratorImpl::setRestype(int code)
{
  if (itemType(code) == KaDxfCode::kNone)
    throw KaError(eInvalidGroupCode);
  writeLe<KaUInt16>(m_pBuffer->asArrayPtr() + m_position, static_cast<KaUInt16>(code));
  m_type = -1;
}

KaUInt32 KaDbXrecordIteratorImpl::dataSize()
{
  if (m_dataSize)
    return m_dataSize;
  const int type = itemType(curRestype());
  KaUInt32 n = 0;
  switch (type)
  {
  case KaDxfCode::kNone:
    throw KaError(eInvalidGroupCode);
  case KaDxfCode::kBinaryChunk:
    need(1);
    n = std::min<KaUInt32>(1u + data()[0], remaining());
    break;
  default:
    if (isStringType(type))
    {
      need(3);
      n = std::min<KaUInt32>(3u + readLe<KaUInt16>(data()), remaining());
    }
    else
      n = KaDxfCode::fixedSize(type);
  }
  m_dataSize = n;
  return n;
}

void KaDbXrecordIteratorImpl::put(int code, const void* pBytes, KaUInt32 n)
{
  if (itemType(code) == KaDxfCode::kNone)
    throw KaError(eInvalidGroupCode);
  beforeWriteItem(n);
  setRestype(code);
  if (n)
    std::memcpy(data(), pBytes, n);
  m_dataSize = n;
}

KaString KaDbXrecordIteratorImpl::getString()
{
  need(3);
  const KaUInt32 count = std::min<KaUInt32>(readLe<KaUInt16>(data()), remaining() - 3);
  // Narrow text is UTF-8 in this system whatever code page was recorded.
  return KaString(kaUtf8ToWide(std::string_view(reinterpret_cast<const char*>(data() + 3), count)));
}

void KaDbXrecordIteratorImpl::setString(int code, const KaString& value)
{
  const std::string narrow = value.toUtf8();
  if (narrow.size() > kMaxCount)
    throw KaError(eInvalidInput, KaString(L"string too long for an xrecord item"));
  std::string bytes(3 + narrow.size(), '\0');
  writeLe<KaUInt16>(reinterpret_cast<KaUInt8*>(bytes.data()), static_cast<KaUInt16>(narrow.size()));
  KaRxSystemServices* pSys = karxSystemServices();
  bytes[2] = static_cast<char>(pSys ? pSys->systemCodePage() : 0);
  std::memcpy(bytes.data() + 3, narrow.data(), narrow.size());
  put(code, bytes.data(), static_cast<KaUInt32>(bytes.size()));
}

KaDbHandle KaDbXrecordIteratorImpl::getHandle()
{
  need(8);
  return KaDbHandle(readLe<KaUInt64>(data()));
}

void KaDbXrecordIteratorImpl::setHandle(int code, const KaDbHandle& value)
{
  KaUInt8 bytes[8];
  writeLe<KaUInt64>(bytes, static_cast<KaUInt64>(value));
  put(code, bytes, 8);
}

KaUInt32 KaDbXrecordIteratorImpl::valueSize(const KaResBuf* pRb) const
{
  const int type = itemType(pRb->restype());
  switch (type)
  {
  case KaDxfCode::kNone:
    return 0;
  case KaDxfCode::kBool:
  case KaDxfCode::kInt8:
    return 1;
  case KaDxfCode::kInt16:
    return 2;
  case KaDxfCode::kInt32:
    return 4;
  case KaDxfCode::kPoint:
    return 24;
  case KaDxfCode::kBinaryChunk:
  {
    const KaUInt32 n = static_cast<KaUInt32>(pRb->getBinaryChunk().size());
    if (n > kMaxChunk)
      throw KaError(eInvalidInput, KaString(L"binary chunk too long for an xrecord item"));
    return n + 1;
  }
  default:
    if (isStringType(type))
    {
      const std::size_t n = pRb->getString().toUtf8().size();
      if (n > kMaxCount)
        throw KaError(eInvalidInput, KaString(L"string too long for an xrecord item"));
      return static_cast<KaUInt32>(n) + 3;
    }
    return 8;
  }
}

KaResBufPtr KaDbXrecordIteratorImpl::getCurResbuf()
{
  const int code = curRestype();
  const int type = itemType(code);
  if (type == KaDxfCode::kNone)
    return KaResBufPtr();
  need(dataSize());
  const KaUInt8* p = data();
  switch (type)
  {
  case KaDxfCode::kBool:
    return KaResBuf::newRb(code, p[0] != 0);
  case KaDxfCode::kInt8:
    return KaResBuf::newRb(code, static_cast<KaInt8>(p[0]));
  case KaDxfCode::kInt16:
    return KaResBuf::newRb(code, readLe<KaInt16>(p));
  case KaDxfCode::kInt32:
    return KaResBuf::newRb(code, readLe<KaInt32>(p));
  case KaDxfCode::kInt64:
    return KaResBuf::newRb(code, readLe<KaInt64>(p));
  case KaDxfCode::kReal:
  case KaDxfCode::kAngle:
    return KaResBuf::newRb(code, readDouble(p));
  case KaDxfCode::kPoint:
    return KaResBuf::newRb(code, KaGePoint3d(readDouble(p), readDouble(p + 8), readDouble(p + 16)));
  case KaDxfCode::kBinaryChunk:
  {
    const KaUInt32 n = dataSize() - 1;
    KaBinaryData bytes;
    bytes.resize(n);
    if (n)
      std::memcpy(bytes.asArrayPtr(), p + 1, n);
    KaResBufPtr pRb = KaResBuf::newRb(code);
    pRb->setBinaryChunk(bytes);
    return pRb;
  }
  default:
    if (isStringType(type))
      return KaResBuf::newRb(code, getString());
    KaResBufPtr pRb = KaResBuf::newRb(code);
    pRb->setHandle(getHandle());
    return pRb;
  }
}

void KaDbXrecordIteratorImpl::writeResbuf(const KaResBuf* pRb)
{
  const int code = pRb->restype();
  const int type = itemType(code);
  KaUInt8 bytes[24];
  switch (type)
  {
  case KaDxfCode::kNone:
    throw KaError(eInvalidGroupCode);
  case KaDxfCode::kBool:
    bytes[0] = pRb->getBool() ? 1 : 0;
    put(code, bytes, 1);
    break;
  case KaDxfCode::kInt8:
    bytes[0] = static_cast<KaUInt8>(pRb->getInt8());
    put(code, bytes, 1);
    break;
  case KaDxfCode::kInt16:
    writeLe<KaInt16>(bytes, pRb->getInt16());
    put(code, bytes, 2);
    break;
  case KaDxfCode::kInt32:
    writeLe<KaInt32>(bytes, pRb->getInt32());
    put(code, bytes, 4);
    break;
  case KaDxfCode::kInt64:
    writeLe<KaInt64>(bytes, pRb->getInt64());
    put(code, bytes, 8);
    break;
  case KaDxfCode::kReal:
  case KaDxfCode::kAngle:
    writeLe<double>(bytes, pRb->getDouble());
    put(code, bytes, 8);
    break;
  case KaDxfCode::kPoint:
  {
    const KaGePoint3d& pt = pRb->getPoint3d();
    writeLe<double>(bytes, pt.x);
    writeLe<double>(bytes + 8, pt.y);
    writeLe<double>(bytes + 16, pt.z);
    put(code, bytes, 24);
    break;
  }
  case KaDxfCode::kBinaryChunk:
  {
    const KaBinaryData& chunk = pRb->getBinaryChunk();
    if (chunk.size() > kMaxChunk)
      throw KaError(eInvalidInput, KaString(L"binary chunk too long for an xrecord item"));
    std::basic_string<KaUInt8> item(1 + chunk.size(), 0);
    item[0] = static_cast<KaUInt8>(chunk.size());
    if (!chunk.empty())
      std::memcpy(item.data() + 1, chunk.data(), chunk.size());
    put(code, item.data(), static_cast<KaUInt32>(item.size()));
    break;
  }
  default:
    if (isStringType(type))
      setString(code, pRb->getString());
    else
      setHandle(code, pRb->getHandle());
  }
  next();
}
