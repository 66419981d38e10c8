/*
 * Presents the items of an xrecord as groups of a text filer. For reading, nextItem moves the
 * cursor and keeps the item in m_pCurrent, from which the rd calls take their value, so nextItem
 * has to come first. For writing, append hangs each new buffer behind m_pCurrent, starting at the
 * head, and push hands the chain after the head to the record.
 */
#include "KaDbXrecDxfFiler.h"

KaDbXrecDxfFiler::KaDbXrecDxfFiler(KaDbXrecord* pXrecord, KaDbDatabase* pDb)
    : m_pXrecord(pXrecord), m_pDb(pDb), m_pHead(KaResBuf::newRb(0))
{
  if (!pXrecord)
    throw KaError(eNullObjectPointer, KaString(L"xrecord"));
  m_nRefs = 1;
  // The head carries no data. It gives append something to link to, push starts at the buffer
  // after it, and pushBackItem takes m_pCurrent == m_pHead to mean that nothing was read.
  m_pCurrent = m_pHead;
  m_pCursor = pXrecord->newIterator();
  // One pass to count: reading stops at the items that were there, whatever is pushed later.
  for (; !m_pCursor->done(); m_pCursor->next())
    ++m_itemCount;
  // Counting ran the cursor to its end; reading has to begin at the first item.
  m_pCursor->start();
}

KaDbXrecDxfFiler::~KaDbXrecDxfFiler()
{
  try
  {
    push();
  }
  catch (...)
  {
    // Nothing can be reported from here.
  }
}

void KaDbXrecDxfFiler::push()
{
  // With nothing written, push returns before the reset below, so the current item and a
  // pushed-back group are kept for the reader.
  KaResBufPtr pChain = m_pHead->next();
  if (pChain.isNull())
    return;
  const KaResult result = m_pXrecord->appendRbChain(pChain.get(), m_pDb);
  // The chain is still linked to the head here, so a later push, or the destructor, tries the same
  // groups again.
  if (result != eOk)
    throw KaError(result);
  // Unlinking the chain keeps the next push from adding these groups twice.
  m_pHead->setNext(nullptr);
  m_pCurrent = m_pHead;
  m_pushedBack = false;
}

KaDb::DwgVersion KaDbXrecDxfFiler::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  if (pMaintReleaseVer)
    *pMaintReleaseVer = KaDb::kMReleaseCurrent;
  return KaDb::kDHL_CURRENT;
}

// Reading

bool KaDbXrecDxfFiler::atEOF()
{
  // A pushed-back group is still to be read, even when it was the last one.
  if (m_pushedBack)
    return false;
  return m_itemsRead >= m_itemCount || m_pCursor->done();
}

int KaDbXrecDxfFiler::nextItem()
{
  if (m_pushedBack)
  {
    // The cursor and the count stay put: this group is still in m_pCurrent and was counted when
    // first read.
    m_pushedBack = false;
    return m_pCurrent->restype();
  }
  if (atEOF())
    throw KaError(eEndOfFile, KaString(L"xrecord"));
  KaResBufPtr pItem = m_pCursor->getCurResbuf();
  if (pItem.isNull())
    throw KaError(eInvalidResBuf, KaString().format(L"group %d", m_pCursor->curRestype()));
  m_pCursor->next();
  ++m_itemsRead;
  m_pCurrent = pItem;
  return pItem->restype();
}

void KaDbXrecDxfFiler::pushBackItem()
{
  // Only m_pCurrent is kept, so there is room for one pushed-back group.
  if (m_pushedBack || m_pCurrent == m_pHead)
    throw KaError(eNotApplicable);
  m_pushedBack = true;
}

void KaDbXrecDxfFiler::rdString(KaString& value)
{
  value = m_pCurrent->getString();
}

bool KaDbXrecDxfFiler::rdBool()
{
  return m_pCurrent->getBool();
}

KaInt8 KaDbXrecDxfFiler::rdInt8()
{
  return m_pCurrent->getInt8();
}

KaInt16 KaDbXrecDxfFiler::rdInt16()
{
  return m_pCurrent->getInt16();
}

KaInt32 KaDbXrecDxfFiler::rdInt32()
{
  return m_pCurrent->getInt32();
}

KaInt64 KaDbXrecDxfFiler::rdInt64()
{
  return m_pCurrent->getInt64();
}

KaUInt8 KaDbXrecDxfFiler::rdUInt8()
{
  // Unsigned values travel as signed ones of the same width: 200 given to wrUInt8 is stored as
  // -56, and this cast makes it 200 again.
  return static_cast<KaUInt8>(rdInt8());
}

KaUInt16 KaDbXrecDxfFiler::rdUInt16()
{
  return static_cast<KaUInt16>(rdInt16());
}

KaUInt32 KaDbXrecDxfFiler::rdUInt32()
{
  return static_cast<KaUInt32>(rdInt32());
}

KaUInt64 KaDbXrecDxfFiler::rdUInt64()
{
  return static_cast<KaUInt64>(rdInt64());
}

KaDbHandle KaDbXrecDxfFiler::rdHandle()
{
  return m_pCurrent->getHandle();
}

KaDbObjectId KaDbXrecDxfFiler::rdObjectId()
{
  return m_pCurrent->getObjectId(m_pDb);
}

double KaDbXrecDxfFiler::rdAngle()
{
  return rdDouble();
}

double KaDbXrecDxfFiler::rdDouble()
{
  return m_pCurrent->getDouble();
}

void KaDbXrecDxfFiler::rdPoint3d(KaGePoint3d& value)
{
  value = m_pCurrent->getPoint3d();
}

void KaDbXrecDxfFiler::rdPoint2d(KaGePoint2d& value)
{
  // 2D values share the 3D point item: z is dropped here, and wrPoint2d writes it as 0.
  KaGePoint3d p;
  rdPoint3d(p);
  value = KaGePoint2d(p.x, p.y);
}

void KaDbXrecDxfFiler::rdVector2d(KaGeVector2d& value)
{
  KaGePoint3d p;
  rdPoint3d(p);
  value = KaGeVector2d(p.x, p.y);
}

void KaDbXrecDxfFiler::rdVector3d(KaGeVector3d& value)
{
  KaGePoint3d p;
  rdPoint3d(p);
  value = KaGeVector3d(p.x, p.y, p.z);
}

void KaDbXrecDxfFiler::rdScale3d(KaGeScale3d& value)
{
  KaGePoint3d p;
  rdPoint3d(p);
  value = KaGeScale3d(p.x, p.y, p.z);
}

void KaDbXrecDxfFiler::rdBinaryChunk(KaBinaryData& value)
{
  value = m_pCurrent->getBinaryChunk();
}

// Writing

KaResBuf* KaDbXrecDxfFiler::append(int code)
{
  KaResBufPtr pNew = KaResBuf::newRb(code);
  // After a nextItem, m_pCurrent is an item that was read and not part of the head's chain, so
  // push would not find the new buffer; hence one filer must not do both.
  m_pCurrent->setNext(pNew.get());
  // m_pCurrent now holds the buffer, so the raw pointer returned stays valid when pNew goes out of
  // scope.
  m_pCurrent = pNew;
  return pNew.get();
}

void KaDbXrecDxfFiler::wrName(int code, const KaString& value)
{
  wrString(code, value);
}

void KaDbXrecDxfFiler::wrString(int code, const KaString& value)
{
  append(code)->setString(value);
}

void KaDbXrecDxfFiler::wrBool(int code, bool value)
{
  append(code)->setBool(value);
}

void KaDbXrecDxfFiler::wrInt8(int code, KaInt8 value)
{
  append(code)->setInt8(value);
}

void KaDbXrecDxfFiler::wrUInt8(int code, KaUInt8 value)
{
  append(code)->setInt8(static_cast<KaInt8>(value));
}

void KaDbXrecDxfFiler::wrInt16(int code, KaInt16 value)
{
  append(code)->setInt16(value);
}

void KaDbXrecDxfFiler::wrUInt16(int code, KaUInt16 value)
{
  append(code)->setInt16(static_cast<KaInt16>(value));
}

void KaDbXrecDxfFiler::wrInt32(int code, KaInt32 value)
{
  append(code)->setInt32(value);
}

void KaDbXrecDxfFiler::wrUInt32(int code, KaUInt32 value)
{
  append(code)->setInt32(static_cast<KaInt32>(value));
}

void KaDbXrecDxfFiler::wrInt64(int code, KaInt64 value)
{
  append(code)->setInt64(value);
}

void KaDbXrecDxfFiler::wrUInt64(int code, KaUInt64 value)
{
  append(code)->setInt64(static_cast<KaInt64>(value));
}

void KaDbXrecDxfFiler::wrHandle(int code, const KaDbHandle& value)
{
  append(code)->setHandle(value);
}

void KaDbXrecDxfFiler::wrObjectId(int code, const KaDbObjectId& value)
{
  append(code)->setObjectId(value);
}

void KaDbXrecDxfFiler::wrAngle(int code, double value, int precision)
{
  wrDouble(code, value, precision);
}

void KaDbXrecDxfFiler::wrDouble(int code, double value, int)
{
  // The precision is ignored because the buffer takes the double itself, not text.
  append(code)->setDouble(value);
}

void KaDbXrecDxfFiler::wrPoint3d(int code, const KaGePoint3d& value, int)
{
  append(code)->setPoint3d(value);
}

void KaDbXrecDxfFiler::wrPoint2d(int code, const KaGePoint2d& value, int precision)
{
  wrPoint3d(code, KaGePoint3d(value.x, value.y, 0.0), precision);
}

void KaDbXrecDxfFiler::wrVector2d(int code, const KaGeVector2d& value, int precision)
{
  wrPoint3d(code, KaGePoint3d(value.x, value.y, 0.0), precision);
}

void KaDbXrecDxfFiler::wrVector3d(int code, const KaGeVector3d& value, int precision)
{
  wrPoint3d(code, KaGePoint3d(value.x, value.y, value.z), precision);
}

void KaDbXrecDxfFiler::wrScale3d(int code, const KaGeScale3d& value, int precision)
{
  wrPoint3d(code, KaGePoint3d(value.sx, value.sy, value.sz), precision);
}

void KaDbXrecDxfFiler::wrBinaryChunk(int code, const KaUInt8* pBuffer, KaUInt32 nBytes)
{
  KaBinaryData data;
  // A null buffer with zero bytes is accepted and gives an empty chunk. The group is appended only
  // after this check, so a throw here adds nothing to the chain.
  if (nBytes && !pBuffer)
    throw KaError(eNullObjectPointer);
  data.resize(nBytes);
  for (KaUInt32 i = 0; i < nBytes; ++i)
    data[i] = pBuffer[i];
  append(code)->setBinaryChunk(data);
}
