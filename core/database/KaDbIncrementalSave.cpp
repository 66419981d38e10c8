#include "KaDbIncrementalSave.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbIOModule.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaError.h"
#include "KaStreamBuf.h"

namespace IncSaveNamespace
{
namespace
{
// Reading and writing the file header's 24 bytes is all a smaller stream could take.
constexpr KaUInt64 kFileHeaderSize = 24;
// Password protection and digital signature; either needs the whole file written again.
constexpr KaUInt32 kSecurityFlagsForbiddingIncrementalSave = 0x1 | 0x2;
} // namespace

KaTimeStamp getLastModTimeFromStream(KaStreamBuf* pStream)
{
  if (!pStream)
    throw KaError(eNullObjectPointer, KaString(L"stream"));
  KaDbIOModule* pModule = KaDbIOModule::load();
  const KaUInt64 at = pStream->tell();
  KaTimeStamp stamp;
  try
  {
    stamp = pModule->lastModTime(pStream);
  }
  catch (...)
  {
    pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    throw;
  }
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  return stamp;
}

bool streamTimeIsEqualToDbTime(KaStreamBuf* pStream, const KaDbDatabaseImpl* pDbImpl)
{
  if (!pDbImpl)
    throw KaError(eNullObjectPointer, KaString(L"database"));
  return getLastModTimeFromStream(pStream) == static_cast<const KaTimeStamp&>(pDbImpl->getTDUUPDATE());
}

KaUInt32 getGapsAmount(const KaDbDatabase* pDb)
{
  if (!pDb)
    return 0;
  const KaDwgR18IncrementalInfo* pInfo = KaDbDatabaseImpl::getImpl(pDb)->m_pIncrementalInfo.get();
  return pInfo ? pInfo->fileHeader.gapsAmount : 0;
}

bool isIncrementalSave(const KaDbDatabase* pDb, KaStreamBuf* pStream)
{
  if (!pDb || !pStream)
    return false;
  const KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  const KaInt32 version = pImpl->m_numberOfSaves != 0 ? pImpl->m_lastSavedAsVersion : pImpl->m_originalFileVersion;
  if (version != KaDb::kDHL_2018 || pImpl->m_pIncrementalInfo.isNull())
    return false;
  if (pImpl->m_securityParams.nFlags & kSecurityFlagsForbiddingIncrementalSave)
    return false;
  if (pStream->length() <= kFileHeaderSize)
    return false;
  try
  {
    return streamTimeIsEqualToDbTime(pStream, pImpl);
  }
  catch (const KaError&)
  {
    return false;
  }
}
} // namespace IncSaveNamespace
