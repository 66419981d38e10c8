#include "KaXDataIterator.h"
#include "KaDbDxfFiler.h"
#include "KaDxfCode.h"
#include "KaError.h"
#include "KaXDataIteratorImpl.h"

#include <cstring>

namespace
{
// Zero, subnormal, infinite and not-a-number doubles are not kept: they read as 0.0.
double validDouble(const KaUInt8* p)
{
  KaUInt64 bits;
  std::memcpy(&bits, p, 8);
  const KaUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Layer names need the layer table of a database; without a database a layer is handle 0.
void requireNoLayerTable(KaDbDatabase* pDb)
{
  if (pDb)
    throw KaError(eNotImplementedYet, L"layer names in extended data need the layer table");
}
} // namespace

KaXDataIterator::KaXDataIterator() : m_pImpl(new KaXDataIteratorImpl) {}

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
  m_pImpl->m_position = position;
  m_pImpl->clearCache();
}

bool KaXDataIterator::seek(int code, bool fromStart)
{
  if (fromStart)
    start();
  for (; !atEndOfApp(); next())
    if (curRestype() == code)
      return true;
  return false;
}

bool KaXDataIterator::seek(int code, const KaString& name, bool fromStart)
{
  for (bool first = true; seek(code, fromStart && first); first = false, next())
  {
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
  const int code = curRestype();
  KaResBufPtr pRb;
  switch (m_pImpl->type())
  {
  case KaDxfCode::kName:
  case KaDxfCode::kString:
    pRb = KaResBuf::newRb(code, getString());
    break;
  case KaDxfCode::kBool:
    pRb = KaResBuf::newRb(code, getBool());
    break;
  case KaDxfCode::kInt8:
    pRb = KaResBuf::newRb(code, getInt8());
    break;
  case KaDxfCode::kInt16:
    pRb = KaResBuf::newRb(code, getInt16());
    break;
  case KaDxfCode::kInt32:
    pRb = KaResBuf::newRb(code, getInt32());
    break;
  case KaDxfCode::kInt64:
    pRb = KaResBuf::newRb(code, getInt64());
    break;
  case KaDxfCode::kReal:
  case KaDxfCode::kAngle:
    pRb = KaResBuf::newRb(code, getDouble());
    break;
  case KaDxfCode::kPoint:
    pRb = KaResBuf::newRb(code, getPoint3d());
    break;
  case KaDxfCode::kBinaryChunk:
    pRb = KaResBuf::newRb(code);
    pRb->setBinaryChunk(getBinaryChunk());
    break;
  case KaDxfCode::kLayerName:
  {
    const KaDbHandle h = getHandle();
    if (m_pImpl->isTreatLayerNameAsHandle())
      pRb = KaResBuf::newRb(code, h.ascii());
    else
    {
      if (!h.isNull())
        requireNoLayerTable(pDb);
      pRb = KaResBuf::newRb(code, KaString());
    }
    break;
  }
  case KaDxfCode::kHandle:
    pRb = KaResBuf::newRb(code, getHandle().ascii());
    break;
  case KaDxfCode::kNone:
    // The cursor is done; callers stop at this buffer.
    m_pImpl->m_position = m_pImpl->bufferSize();
    m_pImpl->clearCache();
    return KaResBuf::newRb(code);
  default: // object ids
    pRb = KaResBuf::newRb(code);
    pRb->setHandle(getHandle());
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
  if (t == KaDxfCode::kNone)
    return;
  switch (t)
  {
  case KaDxfCode::kName:
  case KaDxfCode::kString:
    setString(code, pRb->getString());
    break;
  case KaDxfCode::kBool:
    setBool(code, pRb->getBool());
    break;
  case KaDxfCode::kInt8:
    setInt8(code, pRb->getInt8());
    break;
  case KaDxfCode::kInt16:
    setInt16(code, pRb->getInt16());
    break;
  case KaDxfCode::kInt32:
    setInt32(code, pRb->getInt32());
    break;
  case KaDxfCode::kInt64:
    setInt64(code, pRb->getInt64());
    break;
  case KaDxfCode::kReal:
  case KaDxfCode::kAngle:
    setDouble(code, pRb->getDouble());
    break;
  case KaDxfCode::kPoint:
    setPoint3d(code, pRb->getPoint3d());
    break;
  case KaDxfCode::kBinaryChunk:
    setBinaryChunk(code, pRb->getBinaryChunk());
    break;
  case KaDxfCode::kLayerName:
    if (m_pImpl->isTreatLayerNameAsHandle())
      setHandle(code, KaDbHandle(pRb->getString()));
    else
    {
      requireNoLayerTable(pDb);
      setHandle(code, KaDbHandle());
    }
    break;
  case KaDxfCode::kHandle:
    setHandle(code, KaDbHandle(pRb->getString()));
    break;
  default: // object ids
    setHandle(code, pRb->getHandle());
  }
  next();
}

bool KaXDataIterator::dxfInItem(KaDbDxfFiler* pFiler)
{
  const int code = pFiler->nextItem();
  if (code < 1000 || code > 1255)
    return false;
  switch (KaDxfCode::_getType(code))
  {
  case KaDxfCode::kName:
  case KaDxfCode::kString:
    setString(code, pFiler->rdString());
    break;
  case KaDxfCode::kBool:
    setBool(code, pFiler->rdBool());
    break;
  case KaDxfCode::kInt8:
    setInt8(code, pFiler->rdInt8());
    break;
  case KaDxfCode::kInt16:
    setInt16(code, pFiler->rdInt16());
    break;
  case KaDxfCode::kInt32:
    setInt32(code, pFiler->rdInt32());
    break;
  case KaDxfCode::kInt64:
    setInt64(code, pFiler->rdInt64());
    break;
  case KaDxfCode::kReal:
    setDouble(code, pFiler->rdDouble());
    break;
  case KaDxfCode::kAngle:
    setAngle(code, pFiler->rdAngle());
    break;
  case KaDxfCode::kPoint:
  {
    KaGePoint3d p;
    pFiler->rdPoint3d(p);
    setPoint3d(code, p);
    break;
  }
  case KaDxfCode::kBinaryChunk:
  {
    KaBinaryData b;
    pFiler->rdBinaryChunk(b);
    setBinaryChunk(code, b);
    break;
  }
  case KaDxfCode::kHandle:
    setHandle(code, pFiler->rdHandle());
    break;
  case KaDxfCode::kLayerName:
  {
    const KaString name = pFiler->rdString();
    requireNoLayerTable(pFiler->database());
    setHandle(code, KaDbHandle());
    break;
  }
  default: // no value type, object ids
    return false;
  }
  next();
  return true;
}

bool KaXDataIterator::dxfOutItem(KaDbDxfFiler* pFiler)
{
  const int code = curRestype();
  switch (m_pImpl->type())
  {
  case KaDxfCode::kName:
    pFiler->wrName(code, getString());
    break;
  case KaDxfCode::kString:
    pFiler->wrString(code, getString());
    break;
  case KaDxfCode::kBool:
    pFiler->wrBool(code, getBool());
    break;
  case KaDxfCode::kInt8:
    pFiler->wrInt8(code, getInt8());
    break;
  case KaDxfCode::kInt16:
    pFiler->wrInt16(code, getInt16());
    break;
  case KaDxfCode::kInt32:
    pFiler->wrInt32(code, getInt32());
    break;
  case KaDxfCode::kInt64:
    pFiler->wrInt64(code, getInt64());
    break;
  case KaDxfCode::kReal:
    pFiler->wrDouble(code, getDouble());
    break;
  case KaDxfCode::kAngle:
    pFiler->wrAngle(code, getDouble());
    break;
  case KaDxfCode::kPoint:
    pFiler->wrPoint3d(code, getPoint3d());
    break;
  case KaDxfCode::kBinaryChunk:
  {
    const KaBinaryData b = getBinaryChunk();
    pFiler->wrBinaryChunk(code, b);
    break;
  }
  case KaDxfCode::kHandle:
    pFiler->wrHandle(code, getHandle());
    break;
  case KaDxfCode::kLayerName:
    // A handle naming no layer writes nothing; a real one needs the layer table.
    if (!getHandle().isNull())
      requireNoLayerTable(pFiler->database());
    break;
  default:
    return false;
  }
  next();
  return true;
}
