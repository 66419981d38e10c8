/*
 * Refuses an access mode of exactly kFileRead before the base class touches the file; other modes
 * pass through unchanged.
 */
#include "KaWrFileBuf.h"
#include "KaError_CantOpenFile.h"
#include "KaRxSystemServices.h"

void KaWrFileBuf::open(const KaString& path, KaUInt32 shareMode, KaUInt32 accessMode, KaUInt32 creationDisposition)
{
  if (accessMode == Zev::kFileRead)
    throw KaError_CantOpenFile(path);
  KaBaseFileBuf::open(path, shareMode, accessMode, creationDisposition);
}
