/*
 * Lets the controller fill a new database with a drawing's header variables alone, by running a
 * KaDwgFileReader limited to the header over the controller's own stream, which must be set
 * beforehand.
 */
#include "KaDwgFilerController.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDwgFileReader.h"
#include "KaStreamBuf.h"

#include <exception>
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDwgFilerController> KaDwgFilerController::create()
{
  return KaRxObjectImpl<KaDwgFilerController>::createObject();
}

KaSmartPtr<KaDbObject> KaDwgFilerController::loadObject(KaUInt64)
{
  throw KaError(eNotApplicable, KaString(L"a DWG load leaves no object on disk"));
}

KaSmartPtr<KaDbDatabase> KaDwgFilerController::loadDbHeader(KaDbHostAppServices* pHost)
{
  if (!pHost)
    throw KaError(eNullObjectPointer, KaString(L"host services"));
  KaStreamBuf* pStream = getStreamBuf();
  if (!pStream)
    throw KaError(eNotOpenForRead, KaString(L"DWG header"));
  KaSmartPtr<KaDbDatabase> pDb = pHost->createDatabase(false);
  const KaUInt64 at = pStream->tell();
  pStream->seek(0, KaDb::kSeekFromStart);
  // The stream goes back where it was, whether the header reads or not.
  struct Back
  {
    // Declared before the reader, so it is destroyed after it and the seek back comes last.
    KaStreamBuf* pStream;
    KaUInt64 at;
    ~Back() { pStream->seek(static_cast<KaInt64>(at), KaDb::kSeekFromStart); }
  } back{pStream, at};
  KaDwgFileReader reader(pDb.get(), pStream, nullptr, this);
  reader.setHeaderOnly(true);
  try
  {
    reader.read();
  }
  catch (const KaError&)
  {
    // A KaError keeps its own code; other standard exceptions, such as std::bad_alloc, reach the
    // caller as eInvalidDrawing with their text.
    throw;
  }
  catch (const std::exception& e)
  {
    throw KaError(eInvalidDrawing, KaString(L"XV_DbIO: ") + KaString(e.what()));
  }
  return pDb;
}
