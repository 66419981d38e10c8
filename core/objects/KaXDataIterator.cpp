/*
 * Gives typed access to packed extended-data items through an implementation object that holds the
 * buffer, the position and the cached type and size, and whose virtual methods decide the string
 * layout. Getters check with need that the value lies inside the buffer, and like the setters they
 * leave the cursor where it is. The item methods at the end connect these to result buffers and
 * DXF filers: they choose a getter or setter by the value kind of the code, then step on with
 * next.
 */
#include "KaXDataIterator.h"
#include "KaDbDxfFiler.h"
#include "KaDxfValueKind.h"
#include "KaError.h"
#include "KaXDataIteratorImpl.h"
#include "KaDbXDataLayer.h"

#include <cstring>
#include <type_traits>

namespace
{
// Zero, subnormal, infinite and not-a-number doubles are not kept: they read as 0.0.
double validDouble(const KaUInt8* p)
{
  KaUInt64 bits;
  std::memcpy(&bits, p, 8);
  // The eleven exponent bits are 0 for zeros and subnormals and 0x7FF for infinities and
  // not-a-number; 1.0 has 0x3FF and is returned unchanged, while -0.0 comes back as 0.0.
  const KaUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// The current item as a value of the kind's type: text, flags, integers, reals, points and chunks.
template <class K>
typename K::Value itemValue(KaXDataIterator& it)
{
  using V = typename K::Value;
  if constexpr (std::is_same_v<V, KaString>)
    return it.getString();
  else if constexpr (std::is_same_v<V, bool>)
    return it.getBool();
  else if constexpr (std::is_same_v<V, KaInt8>)
    return it.getInt8();
  else if constexpr (std::is_same_v<V, KaInt16>)
    return it.getInt16();
  else if constexpr (std::is_same_v<V, KaInt32>)
    return it.getInt32();
  else if constexpr (std::is_same_v<V, KaInt64>)
    return it.getInt64();
  else if constexpr (std::is_same_v<V, double>)
    return it.getDouble();
  else if constexpr (std::is_same_v<V, KaGePoint3d>)
    return it.getPoint3d();
  else
    return it.getBinaryChunk();
}

// Writes an item of the kind at the cursor.
template <class K>
void setItemValue(KaXDataIterator& it, int code, const typename K::Value& value)
{
  using V = typename K::Value;
  // The angle test goes by the kind, not the type, and must stay ahead of the double test, which
  // would otherwise take angles too.
  if constexpr (std::is_same_v<V, KaString>)
    it.setString(code, value);
  else if constexpr (std::is_same_v<V, bool>)
    it.setBool(code, value);
  else if constexpr (std::is_same_v<V, KaInt8>)
    it.setInt8(code, value);
  else if constexpr (std::is_same_v<V, KaInt16>)
    it.setInt16(code, value);
  else if constexpr (std::is_same_v<V, KaInt32>)
    it.setInt32(code, value);
  else if constexpr (std::is_same_v<V, KaInt64>)
    it.setInt64(code, value);
  else if constexpr (K::kType == KaDxfCode::kAngle)
    it.setAngle(code, value);
  else if constexpr (std::is_same_v<V, double>)
    it.setDouble(code, value);
  else if constexpr (std::is_same_v<V, KaGePoint3d>)
    it.setPoint3d(code, value);
  else
    it.setBinaryChunk(code, value);
}
} // namespace

KaXDataIterator::KaXDataIterator() : m_pImpl(new KaXDataIteratorImpl) {}

// Null falls back to the pre-R21 layout, so the other methods can use m_pImpl without testing it.
KaXDataIterator::KaXDataIterator(KaXDataIteratorImpl* pImpl) : m_pImpl(pImpl ? pImpl : new KaXDataIteratorImpl) {}

KaXDataIterator::~KaXDataIterator()
{
  delete m_pImpl;
}

int KaXDataIterator::curRestype() const
{
  return m_pImpl->curRestype();
}

void KaXDataIterator::start()
{
  m_pImpl->start();
}

void KaXDataIterator::next()
{
  m_pImpl->next();
}

bool KaXDataIterator::done() const
{
  return !m_pImpl->m_pBuffer || m_pImpl->m_position >= m_pImpl->bufferSize();
}

bool KaXDataIterator::atEndOfApp() const
{
  return done() || m_pImpl->m_position >= m_pImpl->m_end;
}

KaUInt32 KaXDataIterator::position() const
{
  return m_pImpl->m_position;
}

void KaXDataIterator::setPosition(KaUInt32 position)
{
  // No check is made that the position is the start of an item; anywhere else a value byte would
  // be read as a code.
  m_pImpl->m_position = position;
  // The cached type and size describe the item just left, and next would step by the wrong length
  // if they stayed.
  m_pImpl->clearCache();
}

bool KaXDataIterator::seek(int code, bool fromStart)
{
  // Without fromStart the search begins with the current item, so a caller looking for a further
  // match must call next first. After a failed search the cursor stands at or past the
  // application's end.
  if (fromStart)
    start();
  for (; !atEndOfApp(); next())
    if (curRestype() == code)
      return true;
  return false;
}

bool KaXDataIterator::seek(int code, const KaString& name, bool fromStart)
{
  // Only the first pass may rewind: a later rewind would find the same rejected item again and
  // never finish. The closing next leaves an item whose code fits but whose text does not.
  for (bool first = true; seek(code, fromStart && first); first = false, next())
  {
    // The kind is checked first because the bytes of a number or handle must not be read as a
    // counted text.
    const int t = m_pImpl->type();
    if ((t == KaDxfCode::kName || t == KaDxfCode::kString) && getString().iCompare(name.c_str()) == 0)
      return true;
  }
  return false;
}

void KaXDataIterator::cut(KaUInt32 from, KaUInt32 to)
{
  KaBinaryData* pBuf = m_pImpl->m_pBuffer;
  if (!pBuf || from > to || to > pBuf->size())
    throw KaError(eInvalidInput);
  kaXDataSplice(*pBuf, from, to - from, 0);
  pBuf->setPhysicalLength(pBuf->size());
  // What followed the cut now begins at from: cutting 10 to 25 out of 40 bytes leaves 25, with the
  // old byte 25 at position 10.
  m_pImpl->m_position = from;
  m_pImpl->clearCache();
}

KaString KaXDataIterator::getString()
{
  return m_pImpl->getString();
}

KaDbHandle KaXDataIterator::getHandle()
{
  return m_pImpl->getHandle();
}

bool KaXDataIterator::getBool()
{
  m_pImpl->need(1);
  return m_pImpl->data()[0] != 0;
}

KaInt8 KaXDataIterator::getInt8()
{
  m_pImpl->need(1);
  return static_cast<KaInt8>(m_pImpl->data()[0]);
}

KaInt16 KaXDataIterator::getInt16()
{
  m_pImpl->need(2);
  KaInt16 v;
  std::memcpy(&v, m_pImpl->data(), 2);
  return v;
}

KaInt32 KaXDataIterator::getInt32()
{
  m_pImpl->need(4);
  KaInt32 v;
  std::memcpy(&v, m_pImpl->data(), 4);
  return v;
}

KaInt64 KaXDataIterator::getInt64()
{
  m_pImpl->need(8);
  KaInt64 v;
  std::memcpy(&v, m_pImpl->data(), 8);
  return v;
}

double KaXDataIterator::getDouble()
{
  m_pImpl->need(8);
  return validDouble(m_pImpl->data());
}

double KaXDataIterator::getAngle()
{
  return getDouble();
}

KaGePoint3d KaXDataIterator::getPoint3d()
{
  m_pImpl->need(24);
  const KaUInt8* p = m_pImpl->data();
  return KaGePoint3d(validDouble(p), validDouble(p + 8), validDouble(p + 16));
}

KaBinaryData KaXDataIterator::getBinaryChunk()
{
  // Two checks are needed: the length byte has to be inside the buffer before it can say how much
  // more must be. A length of 4 asks for 5 bytes in the second check.
  m_pImpl->need(1);
  const KaUInt32 n = m_pImpl->data()[0];
  m_pImpl->need(1 + n);
  KaBinaryData out;
  out.resize(n);
  if (n)
    std::memcpy(out.asArrayPtr(), m_pImpl->data() + 1, n);
  return out;
}

void KaXDataIterator::setString(int code, const KaString& value)
{
  m_pImpl->setString(code, value);
}

void KaXDataIterator::setHandle(int code, const KaDbHandle& value)
{
  m_pImpl->setHandle(code, value);
}

void KaXDataIterator::setBool(int code, bool value)
{
  const KaUInt8 b = value ? 1 : 0;
  m_pImpl->writeRaw(code, &b, 1);
}

void KaXDataIterator::setInt8(int code, KaInt8 value)
{
  m_pImpl->writeRaw(code, &value, 1);
}

void KaXDataIterator::setInt16(int code, KaInt16 value)
{
  m_pImpl->writeRaw(code, &value, 2);
}

void KaXDataIterator::setInt32(int code, KaInt32 value)
{
  m_pImpl->writeRaw(code, &value, 4);
}

void KaXDataIterator::setInt64(int code, KaInt64 value)
{
  m_pImpl->writeRaw(code, &value, 8);
}

void KaXDataIterator::setDouble(int code, double value)
{
  // The bits are stored unfiltered; an infinity written here comes back from getDouble as 0.0.
  m_pImpl->writeRaw(code, &value, 8);
}

void KaXDataIterator::setAngle(int code, double value)
{
  setDouble(code, value);
}

void KaXDataIterator::setPoint3d(int code, const KaGePoint3d& value)
{
  const double xyz[3] = {value.x, value.y, value.z};
  m_pImpl->writeRaw(code, xyz, 24);
}

void KaXDataIterator::setBinaryChunk(int code, const KaBinaryData& value)
{
  if (value.size() > 255)
    throw KaError(eInvalidInput, L"binary chunk longer than 255 bytes");
  KaUInt8 bytes[256];
  bytes[0] = static_cast<KaUInt8>(value.size());
  if (!value.empty())
    std::memcpy(bytes + 1, value.data(), value.size());
  m_pImpl->writeRaw(code, bytes, 1 + static_cast<KaUInt32>(value.size()));
}

KaResBufPtr KaXDataIterator::readItem(KaDbDatabase* pDb)
{
  // Throws at the end of the buffer, so callers must test done or atEndOfApp before each read.
  const int code = curRestype();
  KaResBufPtr pRb = KaResBuf::newRb(code);
  const bool hasValue = kaVisitDxfValueKind(m_pImpl->type(), [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kLayerName)
    {
      const KaDbHandle h = getHandle();
      pRb->setString(m_pImpl->isTreatLayerNameAsHandle() ? h.ascii() : KaDbXDataLayer::layerName(pDb, h));
    }
    else if constexpr (K::kType == KaDxfCode::kHandle)
      pRb->setString(getHandle().ascii());
    else if constexpr (K::kIsId)
      pRb->setHandle(getHandle());
    else if constexpr (K::kHasValue)
      K::set(*pRb, itemValue<K>(*this));
    return K::kHasValue;
  });
  // Without a value type the item has no known length and next would throw, so the cursor is put
  // at the end instead; the returned buffer carries the code alone.
  if (!hasValue)
  {
    // The cursor is done; callers stop at this buffer.
    m_pImpl->m_position = m_pImpl->bufferSize();
    m_pImpl->clearCache();
    return pRb;
  }
  next();
  return pRb;
}

void KaXDataIterator::writeItem(const KaResBuf* pRb, KaDbDatabase* pDb)
{
  if (!pRb)
    throw KaError(eInvalidResBuf);
  const int code = pRb->restype();
  const int t = KaDxfCode::_getType(code);
  // Returns before next: nothing was written, so there may be no item at the cursor to step over.
  if (t == KaDxfCode::kNone)
    return;
  kaVisitDxfValueKind(t, [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kLayerName)
    {
      // With the switch on, the text is taken as the handle itself and no database lookup is made;
      // readItem mirrors this by returning the handle's text.
      if (m_pImpl->isTreatLayerNameAsHandle())
        setHandle(code, KaDbHandle(pRb->getString()));
      else
        setHandle(code, KaDbXDataLayer::layerHandle(pDb, pRb->getString()));
    }
    else if constexpr (K::kType == KaDxfCode::kHandle)
      setHandle(code, KaDbHandle(pRb->getString()));
    else if constexpr (K::kIsId)
      setHandle(code, pRb->getHandle());
    else if constexpr (K::kHasValue)
      setItemValue<K>(*this, code, K::get(*pRb));
  });
  next();
}

bool KaXDataIterator::dxfInItem(KaDbDxfFiler* pFiler)
{
  const int code = pFiler->nextItem();
  // The code is stored as one byte holding code minus 1000, so 1255, stored as 255, is the highest
  // that fits.
  if (code < 1000 || code > 1255)
    return false;
  const bool taken = kaVisitDxfValueKind(KaDxfCode::_getType(code), [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kHandle)
      setHandle(code, pFiler->rdHandle());
    else if constexpr (K::kType == KaDxfCode::kLayerName)
    {
      const KaString name = pFiler->rdString();
      const KaDbHandle h = KaDbXDataLayer::layerHandle(pFiler->database(), name);
      // A name that gives no handle is noted for takeUnresolvedLayer and a null handle is still
      // stored; an empty name is not noted.
      if (h.isNull() && !name.isEmpty())
        m_pImpl->noteUnresolvedLayer(name);
      setHandle(code, h);
    }
    else if constexpr (K::kIsId || !K::kHasValue)
      return false;
    else
      setItemValue<K>(*this, code, K::read(pFiler));
    return true;
  });
  if (taken)
    next();
  return taken;
}

bool KaXDataIterator::dxfOutItem(KaDbDxfFiler* pFiler)
{
  const int code = curRestype();
  const bool written = kaVisitDxfValueKind(m_pImpl->type(), [&](auto kind) {
    using K = decltype(kind);
    if constexpr (K::kType == KaDxfCode::kName)
      pFiler->wrName(code, getString());
    else if constexpr (K::kType == KaDxfCode::kHandle)
      pFiler->wrHandle(code, getHandle());
    else if constexpr (K::kType == KaDxfCode::kLayerName)
    {
      // A handle naming no layer writes nothing.
      const KaDbHandle h = getHandle();
      const KaString name = KaDbXDataLayer::layerName(pFiler->database(), h);
      // An unresolved handle still counts as written, so the cursor moves past it and the export
      // can go on.
      if (name.isEmpty())
        m_pImpl->noteUnresolvedLayer(h.ascii());
      else
        pFiler->wrString(code, name);
    }
    else if constexpr (K::kIsId || !K::kHasValue)
      return false;
    else
      K::write(pFiler, code, itemValue<K>(*this));
    return true;
  });
  if (written)
    next();
  return written;
}
