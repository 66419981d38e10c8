/*
 * Runs a whole load or save of a DWG drawing: each sets up a filer controller on the stream, hands
 * it to a reader or writer and lets the work run inside asKaError, so standard exceptions reach
 * the caller as KaError. A load also brackets the work with the drawing's loading state.
 * prepareSave is a separate step that refreshes the VX table for the older versions.
 */
#include "KaDwgFileIO.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHostAppServices.h"
#include "KaDbVXTable.h"
#include "KaDwgFileReader.h"
#include "KaDwgFileWriter.h"
#include "KaDwgFilerController.h"
#include "KaStreamBuf.h"

#include <exception>
#include <new>

namespace
{
// The order of handlers matters: KaError passes unchanged, and bad_alloc must be caught before
// std::exception, its base, to keep its own error code. Exceptions of other types go through as
// they are.
template <class Body>
void asKaError(const Body& body)
{
  try
  {
    body();
  }
  catch (const KaError&)
  {
    throw;
  }
  catch (const std::bad_alloc&)
  {
    throw KaError(eOutOfMemory, KaString(L"XV_DbIO"));
  }
  catch (const std::exception& e)
  {
    throw KaError(eInvalidDrawing, KaString(L"XV_DbIO: ") + KaString(e.what()));
  }
}
} // namespace

// Only the version is peeked here; the drawing itself is not read.
KaSmartPtr<KaDbFilerController> KaDwgFileIO::createController(KaStreamBuf* pStream)
{
  KaDwgFileReader::checkSupported(pStream);
  KaSmartPtr<KaDwgFilerController> pController = KaDwgFilerController::create();
  pController->openR(pStream);
  pController->setVersion(KaDwgFileReader::peekVersion(pStream));
  return KaSmartPtr<KaDbFilerController>(pController.get());
}

void KaDwgFileIO::read(KaDbDatabase* pDb, KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                       const KaString& password, bool allowCPConversion)
{
  KaDwgFileReader::checkSupported(pStream);
  const KaDbDatabaseFiling filing(pDb);
  KaSmartPtr<KaDwgFilerController> pController = KaDwgFilerController::create();
  pController->openR(pStream);
  pController->setAuditInfo(pAuditInfo);
  pController->setPassword(password);
  pController->setAllowCPConversion(allowCPConversion);
  pController->setVersion(KaDwgFileReader::peekVersion(pStream));
  pController->setPartiallyOpened(false);
  // Remembered rather than assumed false, so a load started while the drawing was already loading
  // does not end that state early.
  const bool wasLoading = pDb->isDatabaseLoading();
  filing.setLoading(true);
  pController->startDbLoading(pDb, nullptr);
  try
  {
    KaDwgFileReader reader(pDb, pStream, pAuditInfo, pController.get());
    asKaError([&] { reader.read(); });
  }
  catch (...)
  {
    filing.setLoading(wasLoading);
    // The partly read drawing is the caller's to release; it must not keep the controller.
    filing.dropFilerController();
    throw;
  }
  filing.setLoading(wasLoading);
  // A partial load keeps the input open, as the drawing may still need to read from it.
  if (!partialLoad)
    pDb->closeInput();
  filing.updateEntLastCache();
}

void KaDwgFileIO::write(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::DwgVersion version)
{
  KaSmartPtr<KaDwgFilerController> pController = KaDwgFilerController::create();
  pController->openW(pStream, nullptr);
  pController->startDbSaving(pDb);
  pController->setVersion(version);
  KaDwgFileWriter writer(pDb, pStream, version, pController.get());
  asKaError([&] { writer.write(); });
  pController->endDbSaving();
}

void KaDwgFileIO::prepareSave(KaDbDatabase* pDb, KaDb::DwgVersion version)
{
  // Versions outside R13 to 2000, and a drawing without a block table, have nothing to rebuild
  // here.
  if (version > KaDb::kDHL_2000 || version < KaDb::kDHL_R13 || pDb->getBlockTableId().isNull())
    return;
  try
  {
    KaDbVXTable::updateVxTable(pDb);
  }
  catch (const KaError& e)
  {
    if (KaDbHostAppServices* pHost = pDb->appServices())
      pHost->warning(KaString(L"VX table: not rebuilt from the viewports of the current sheet (") + e.description() +
                     L"), kept as it was");
  }
}
