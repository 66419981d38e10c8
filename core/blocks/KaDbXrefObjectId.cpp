/*
 * Writes an object reference that may point into an external drawing as a braced run of result
 * buffers, reads it back, and resolves it to an object id. The handle is split into two 32-bit
 * groups after a byte swap, and reading reverses both steps.
 */
#include "KaDbXrefObjectId.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaError.h"

namespace
{
const wchar_t* const kOpen = L"{AcDbXrefObjectId";
const wchar_t* const kClose = L"}";

// The swap is its own inverse, so writing and reading share it.
KaUInt64 swapBytes(KaUInt64 value)
{
  return __builtin_bswap64(value);
}

bool isBrace(const KaResBuf* p, const wchar_t* brace)
{
  return p->restype() == 102 && p->getString() == KaString(brace);
}
} // namespace

void KaDbXrefObjectId::serializeToResbuf(KaResBufPtr& pFirst, KaResBufPtr& pLast) const
{
  // Handle 0x1A2 swaps to 0xA201000000000000: group 90 holds 0 and group 91 the bits 0xA2010000, a
  // negative number as a signed 32-bit value.
  const KaUInt64 swapped = swapBytes(static_cast<KaUInt64>(m_handle));
  pFirst = KaResBuf::newRb(102, KaString(kOpen));
  KaResBufPtr pId = pFirst->setNext(KaResBuf::newRb(330, m_localId).get());
  KaResBufPtr pLow = pId->setNext(KaResBuf::newRb(90, static_cast<KaInt32>(swapped & 0xFFFFFFFFu)).get());
  KaResBufPtr pHigh = pLow->setNext(KaResBuf::newRb(91, static_cast<KaInt32>(swapped >> 32)).get());
  pLast = pHigh->setNext(KaResBuf::newRb(102, KaString(kClose)).get());
}

void KaDbXrefObjectId::serializeFromResbuf(const KaResBuf* pChain, KaResBufPtr& pNext, KaDbDatabase* pDb)
{
  // Values collect in locals and reach the members only at the closing brace, so a throw or a
  // chain that ends early leaves the id unchanged.
  KaDbObjectId localId;
  KaUInt64 value = 0;
  pNext.release();
  for (KaResBufPtr p(pChain); !p.isNull(); p = p->next())
  {
    switch (p->restype())
    {
    case 102:
      if (isBrace(p.get(), kOpen))
        break;
      if (!isBrace(p.get(), kClose))
        throw KaError(eInvalidResBuf);
      m_localId = localId;
      m_handle = KaDbHandle(swapBytes(value));
      pNext = p->next();
      return;
    case 330:
      localId = p->getObjectId(pDb);
      break;
    case 90:
      // The unsigned cast comes first because widening a negative value directly would fill the
      // upper half with ones and spoil the bits of group 91.
      value |= static_cast<KaUInt32>(p->getInt32());
      break;
    case 91:
      value |= static_cast<KaUInt64>(static_cast<KaUInt32>(p->getInt32())) << 32;
      break;
    default:
      throw KaError(eInvalidResBuf);
    }
  }
}

void KaDbXrefObjectId::seekToResbuf(KaResBufPtr& pStart, KaResBufPtr& pEnd)
{
  while (!pStart.isNull() && !isBrace(pStart.get(), kOpen))
    pStart = pStart->next();
  pEnd.release();
  if (pStart.isNull())
    return;
  for (KaResBufPtr p = pStart->next(); !p.isNull(); p = p->next())
    if (isBrace(p.get(), kClose))
    {
      pEnd = p;
      return;
    }
}

// An id without a foreign handle needs no block and is returned as it is. Otherwise the block may
// be loaded on the way, and its drawing is still tested for null after a successful verifyBlock.
KaDbObjectId KaDbXrefObjectId::resolveObjectId() const
{
  if (!isXref())
    return m_localId;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(m_localId.openObject(KaDb::kForRead).get());
  if (pBlock.isNull() || KaDbBlockTableRecordImpl::verifyBlock(pBlock.get()) != eOk)
    return KaDbObjectId::kNull;
  KaDbDatabase* pXrefDb = pBlock->xrefDatabase();
  return pXrefDb ? pXrefDb->getKaDbObjectId(m_handle, false) : KaDbObjectId::kNull;
}
