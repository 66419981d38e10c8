/*
 * Builds filers for paging objects and fixes what they report. createObject() ties a new filer to
 * its database, then to its stream, and the destructor lets the stream go again.
 */
#include "KaDbPageFiler.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"

namespace
{
// Most objects fit a page record of a few hundred bytes.
constexpr KaUInt32 kPageStreamChunk = 1024;
} // namespace

KaSmartPtr<KaDbPageFiler> KaDbPageFiler::createObject(KaDbDatabase* pDatabase, KaStreamBuf* pStream)
{
  KaSmartPtr<KaDbPageFiler> pFiler = KaRxObjectImpl<KaDbPageFiler>::createObject();
  pFiler->setDatabaseRef(pDatabase);
  if (pStream)
    pFiler->setStream(pStream);
  else
    pFiler->setStream(
        KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(kPageStreamChunk).get());
  return pFiler;
}

KaDbPageFiler::~KaDbPageFiler()
{
  releaseStream();
}

KaDb::DwgVersion KaDbPageFiler::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  // The version is optional to ask for: callers that pass null get only the file version.
  if (pMaintReleaseVer)
    *pMaintReleaseVer = KaDb::kMReleaseCurrent;
  return KaDb::kDHL_2018;
}
