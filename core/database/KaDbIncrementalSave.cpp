/*
 * Decides whether a drawing can be saved in place into an existing stream, and reads the stream's
 * own update stamp for that decision. The checks on the drawing come first and reading the stamp
 * comes last, so a drawing that is ruled out never has its stream parsed. Both stamp comparisons
 * share one helper but treat failure differently: streamTimeIsEqualToDbTime lets a read error
 * reach its caller, while isIncrementalSave turns a KaError into false.
 */
#include "KaDbIncrementalSave.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaSecurityParams.h"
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
    // The position is restored on failure too, so a caller that catches the error finds the stream
    // where it left it.
    pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    throw;
  }
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  return stamp;
}

namespace
{
bool streamTimeIsDrawingTime(KaStreamBuf* pStream, const KaDbDatabaseFiling& filing)
{
  return getLastModTimeFromStream(pStream) == static_cast<const KaTimeStamp&>(filing.header().getTDUUPDATE());
}
} // namespace

bool streamTimeIsEqualToDbTime(KaStreamBuf* pStream, const KaDbDatabaseImpl* pDbImpl)
{
  if (!pDbImpl)
    throw KaError(eNullObjectPointer, KaString(L"database"));
  return streamTimeIsDrawingTime(pStream, KaDbDatabaseFiling(pDbImpl));
}

KaUInt32 getGapsAmount(const KaDbDatabase* pDb)
{
  if (!pDb)
    return 0;
  const KaDwgR18IncrementalInfo* pInfo = KaDbDatabaseFiling(pDb).incrementalInfo();
  return pInfo ? pInfo->fileHeader.gapsAmount : 0;
}

bool isIncrementalSave(const KaDbDatabase* pDb, KaStreamBuf* pStream)
{
  if (!pDb || !pStream)
    return false;
  const KaDbDatabaseFiling filing(pDb);
  // Once the drawing has been saved, the version of that save counts and the version it was read
  // from no longer matters.
  const KaInt32 version = pDb->numberOfSaves() != 0 ? filing.lastSavedAsVersion() : pDb->originalFileVersion();
  if (version != KaDb::kDHL_2018 || !filing.incrementalInfo())
    return false;
  KaSecurityParams security;
  pDb->securityParams(security);
  if (security.nFlags & kSecurityFlagsForbiddingIncrementalSave)
    return false;
  // Exactly 24 bytes is still refused; 25 is the shortest length that reaches the stamp check.
  if (pStream->length() <= kFileHeaderSize)
    return false;
  try
  {
    return streamTimeIsDrawingTime(pStream, filing);
  }
  catch (const KaError&)
  {
    // Only KaError means a full save here; any other exception passes through to the caller.
    return false;
  }
}
} // namespace IncSaveNamespace
