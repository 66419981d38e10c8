/*
 * Refuses loads of single objects and reads only the header of a DXF stream into a new database,
 * leaving the stream position as it was found.
 */
#include "KaDxfFilerController.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDxfFileReader.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDxfFilerController> KaDxfFilerController::create()
{
  return KaRxObjectImpl<KaDxfFilerController>::createObject();
}

KaSmartPtr<KaDbObject> KaDxfFilerController::loadObject(KaUInt64)
{
  throw KaError(eNotApplicable, KaString(L"a DXF load leaves no object on disk"));
}

KaSmartPtr<KaDbDatabase> KaDxfFilerController::loadDbHeader(KaDbHostAppServices* pHost)
{
  if (!pHost)
    throw KaError(eNullObjectPointer, KaString(L"host services"));
  KaStreamBuf* pStream = getStreamBuf();
  if (!pStream)
    throw KaError(eNotOpenForRead, KaString(L"DXF header"));
  KaSmartPtr<KaDbDatabase> pDb = pHost->createDatabase(false);
  const KaUInt64 at = pStream->tell();
  pStream->seek(0, KaDb::kSeekFromStart);
  // The reader gets a raw pointer, so pDb is declared first and outlives it.
  KaDxfFileReader reader(pDb.get(), pStream, nullptr);
  reader.setHeaderOnly(true);
  try
  {
    reader.read();
  }
  catch (...)
  {
    // A failed read also puts the position back before the error goes on to the caller.
    pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
    throw;
  }
  pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart);
  return pDb;
}
