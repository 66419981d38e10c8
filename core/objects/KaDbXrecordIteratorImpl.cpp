/*
 * Encodes and decodes the items of an xrecord block, each a two-byte group code followed by its
 * value, at the cursor's m_position. For reading, curRestype gives the code, itemType its value
 * type and dataSize its length, from which getCurResbuf builds a buffer. For writing, writeResbuf
 * encodes the value and put stores it, after which next steps over it. The string methods,
 * dataSize and valueSize are virtual, so a derived layout changes the text format while the rest
 * of the path stays shared.
 */
#include "KaDbXrecordIteratorImpl.h"
#include "KaDxfValueKind.h"
#include "KaError.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"

#include <cstring>
#include <string>

namespace
{
// Largest count the 16-bit length of a string can store; kMaxChunk is the same for the one-byte
// length of a binary chunk.
constexpr KaUInt32 kMaxCount = 0xFFFF;
constexpr KaUInt32 kMaxChunk = 0xFF;

template <class T>
T readLe(const KaUInt8* p)
{
  // The bytes are folded in from the last to the first, which makes the result independent of the
  // machine's byte order: 34 12 gives 0x12, then 0x1234.
  KaUInt64 v = 0;
  for (std::size_t i = sizeof(T); i-- > 0;)
    v = (v << 8) | p[i];
  T out;
  // Eight-byte types are copied bit by bit, because a cast would turn a double's bit pattern into
  // a number.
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
  // The lowest byte goes first, so a 16-bit -2, which is 0xFFFE, is stored as FE FF.
  for (std::size_t i = 0; i < sizeof(T); ++i)
    p[i] = static_cast<KaUInt8>(v >> (8 * i));
}

// Zero, subnormal, infinite and not-a-number bytes carry no usable value.
double readDouble(const KaUInt8* p)
{
  const KaUInt64 bits = readLe<KaUInt64>(p);
  // The 11 exponent bits are 0 for zero and subnormal numbers and 0x7FF for infinities and
  // not-a-number; 1.0 has 0x3FF and passes.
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

bool KaDbXrecordIteratorImpl::holdsNarrowText()
{
  return isStringType(itemType(curRestype()));
}

KaUInt32 KaDbXrecordIteratorImpl::maxTextBytes() const
{
  return kMaxCount;
}

KaUInt32 KaDbXrecordIteratorImpl::remaining() const
{
  // The value starts after the two code bytes. The sum is widened to 64 bits so that a position
  // near the 32-bit limit cannot wrap. In a block of 10 bytes, position 4 leaves 4 value bytes.
  const KaUInt64 first = static_cast<KaUInt64>(m_position) + 2;
  return first >= bufferSize() ? 0 : static_cast<KaUInt32>(bufferSize() - first);
}

int KaDbXrecordIteratorImpl::curRestype() const
{
  // A single stray byte at the end of the block is not yet done() but is too short for a code, so
  // it ends up here.
  if (static_cast<KaUInt64>(m_position) + 2 > bufferSize())
    throw KaError(eInvalidGroupCode);
  return readLe<KaUInt16>(m_pBuffer->data() + m_position);
}

void KaDbXrecordIteratorImpl::setRestype(int code)
{
  if (itemType(code) == KaDxfCode::kNone)
    throw KaError(eInvalidGroupCode);
  // The two code bytes are overwritten in place and must already exist; put calls beforeWriteItem
  // for that reason.
  writeLe<KaUInt16>(m_pBuffer->asArrayPtr() + m_position, static_cast<KaUInt16>(code));
  m_type = -1;
}

KaUInt32 KaDbXrecordIteratorImpl::dataSize()
{
  // Zero means not yet computed. The size includes the length prefix, so a string with count 5
  // takes 3 + 5 = 8 bytes. Strings and chunks are clipped to what the block still holds; fixed
  // sizes are not, which is why getCurResbuf passes the size to need before it reads.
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
  // Room is made before anything is stored, and data() is asked for only afterwards, since the
  // block may have moved. Setting m_dataSize last lets next step over the new value and not the
  // replaced one.
  beforeWriteItem(n);
  setRestype(code);
  if (n)
    std::memcpy(data(), pBytes, n);
  m_dataSize = n;
}

KaString KaDbXrecordIteratorImpl::getString()
{
  need(3);
  // A stored count larger than the rest of the block is cut down: count 10 with 5 text bytes left
  // reads 5.
  const KaUInt32 count = std::min<KaUInt32>(readLe<KaUInt16>(data()), remaining() - 3);
  // Narrow text is UTF-8 in this system whatever code page was recorded.
  return KaString(kaUtf8ToWide(std::string_view(reinterpret_cast<const char*>(data() + 3), count)));
}

void KaDbXrecordIteratorImpl::setString(int code, const KaString& value)
{
  const std::string narrow = value.toUtf8();
  // The limit applies to UTF-8 bytes, not characters: 30000 characters of three bytes each make
  // 90000 and are refused.
  if (narrow.size() > kMaxCount)
    throw KaError(eInvalidInput, KaString(L"string too long for an xrecord item"));
  // The text "AB" becomes 02 00, the code page byte, 41 42. The count leaves out the three leading
  // bytes.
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

// The sizes must match what writeResbuf stores, because append adds them up to check and reserve
// the whole block beforehand. The two code bytes are not included.
KaUInt32 KaDbXrecordIteratorImpl::valueSize(const KaResBuf* pRb) const
{
  const int type = itemType(pRb->restype());
  if (type == KaDxfCode::kNone)
    return 0;
  if (type == KaDxfCode::kBinaryChunk)
  {
    const KaUInt32 n = static_cast<KaUInt32>(pRb->getBinaryChunk().size());
    if (n > kMaxChunk)
      throw KaError(eInvalidInput, KaString(L"binary chunk too long for an xrecord item"));
    return n + 1;
  }
  if (isStringType(type))
  {
    const std::size_t n = pRb->getString().toUtf8().size();
    if (n > kMaxCount)
      throw KaError(eInvalidInput, KaString(L"string too long for an xrecord item"));
    return static_cast<KaUInt32>(n) + 3;
  }
  return KaDxfCode::fixedSize(type);
}

KaResBufPtr KaDbXrecordIteratorImpl::getCurResbuf()
{
  const int code = curRestype();
  const int type = itemType(code);
  if (type == KaDxfCode::kNone)
    return KaResBufPtr();
  need(dataSize());
  const KaUInt8* p = data();
  KaResBufPtr pRb = KaResBuf::newRb(code);
  // The type known at run time is turned into a compile-time kind, so each branch is compiled only
  // for kinds it suits. Reals are tested before the general value branch so that they pass through
  // readDouble.
  kaVisitDxfValueKind(type, [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kBinaryChunk)
    {
      // dataSize counts the length byte and is already clipped, so a damaged length cannot make
      // the copy run past the block.
      const KaUInt32 n = dataSize() - 1;
      KaBinaryData bytes;
      bytes.resize(n);
      if (n)
        std::memcpy(bytes.asArrayPtr(), p + 1, n);
      pRb->setBinaryChunk(bytes);
    }
    else if constexpr (K::kIsText)
      pRb->setString(getString());
    else if constexpr (K::kIsId)
      pRb->setHandle(getHandle());
    else if constexpr (K::kIsReal)
      pRb->setDouble(readDouble(p));
    else if constexpr (K::kType == KaDxfCode::kPoint)
      pRb->setPoint3d(KaGePoint3d(readDouble(p), readDouble(p + 8), readDouble(p + 16)));
    else if constexpr (K::kHasValue)
      K::set(*pRb, readLe<typename K::Value>(p)); // flags and integers
  });
  return pRb;
}

void KaDbXrecordIteratorImpl::writeResbuf(const KaResBuf* pRb)
{
  const int code = pRb->restype();
  const int type = itemType(code);
  if (type == KaDxfCode::kNone)
    throw KaError(eInvalidGroupCode);
  // Large enough for the longest fixed value written here, a point of three 8-byte doubles.
  KaUInt8 bytes[24];
  kaVisitDxfValueKind(type, [&](auto kind) {
    using K = decltype(kind);
    using V = typename K::Value;
    if constexpr (K::kType == KaDxfCode::kBinaryChunk)
    {
      const KaBinaryData& chunk = pRb->getBinaryChunk();
      if (chunk.size() > kMaxChunk)
        throw KaError(eInvalidInput, KaString(L"binary chunk too long for an xrecord item"));
      std::basic_string<KaUInt8> item(1 + chunk.size(), 0);
      item[0] = static_cast<KaUInt8>(chunk.size());
      if (!chunk.empty())
        std::memcpy(item.data() + 1, chunk.data(), chunk.size());
      put(code, item.data(), static_cast<KaUInt32>(item.size()));
    }
    else if constexpr (K::kIsText)
      setString(code, pRb->getString());
    else if constexpr (K::kIsId)
      setHandle(code, pRb->getHandle());
    else if constexpr (K::kType == KaDxfCode::kPoint)
    {
      const KaGePoint3d& pt = pRb->getPoint3d();
      writeLe<double>(bytes, pt.x);
      writeLe<double>(bytes + 8, pt.y);
      writeLe<double>(bytes + 16, pt.z);
      put(code, bytes, 24);
    }
    else if constexpr (K::kType == KaDxfCode::kBool)
    {
      // Flags need their own branch: writeLe uses std::make_unsigned, which does not accept bool.
      bytes[0] = pRb->getBool() ? 1 : 0;
      put(code, bytes, 1);
    }
    else if constexpr (K::kHasValue)
    {
      writeLe<V>(bytes, K::get(*pRb)); // integers and reals
      put(code, bytes, sizeof(V));
    }
  });
  // put leaves the position on the new item; stepping over it here lets calls in a row write items
  // one after another.
  next();
}
