/*
 * Links result buffers into a chain in the order written, and converts the values that need more
 * than a plain newRb call.
 */
#include "KaDxfGroupCollector.h"
#include "KaGeScale3d.h"

void KaDxfGroupCollector::add(const KaResBufPtr& p)
{
  // The first buffer becomes both head and tail; later ones are hung on the tail, so appending
  // never walks the chain.
  if (m_pLast.isNull())
    m_pHead = p;
  else
    m_pLast->setNext(p.get());
  m_pLast = p;
}

KaDb::DwgVersion KaDxfGroupCollector::dwgVersion(KaDb::MaintReleaseVer* pMaint) const
{
  if (pMaint)
    *pMaint = KaDb::kMReleaseCurrent;
  return KaDb::kDHL_CURRENT;
}

void KaDxfGroupCollector::wrHandle(int code, const KaDbHandle& value)
{
  add(KaResBuf::newRb(code, value.ascii()));
}

void KaDxfGroupCollector::wrScale3d(int code, const KaGeScale3d& value, int)
{
  add(KaResBuf::newRb(code, KaGePoint3d(value.sx, value.sy, value.sz)));
}

void KaDxfGroupCollector::wrBinaryChunk(int code, const KaUInt8* pBuffer, KaUInt32 nBytes)
{
  // The bytes are copied, so the caller may reuse pBuffer afterwards.
  KaResBufPtr p = KaResBuf::newRb(code);
  KaBinaryData bytes;
  bytes.resize(nBytes);
  for (KaUInt32 i = 0; i < nBytes; ++i)
    bytes[i] = pBuffer[i];
  p->setBinaryChunk(bytes);
  add(p);
}
