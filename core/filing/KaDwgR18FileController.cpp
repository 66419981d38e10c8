/*
 * Sends integers to the attached stream and asks the database for its incremental-save record
 * afresh on each call.
 */
#include "KaDwgR18FileController.h"
#include "KaDbDatabaseFiling.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaError.h"
#include "KaPlatformStreamer.h"

KaDwgR18FileController::~KaDwgR18FileController() = default;

void KaDwgR18FileController::wrInt32(KaInt32 value)
{
  // Tested before the raw pointer goes to the streamer.
  if (m_pStream.isNull())
    throw KaError(eNullObjectPointer, KaString(L"the controller has no stream"));
  KaPlatformStreamer::wrInt32(m_pStream.get(), value);
}

KaDwgR18FileController::IncrementalInfo* KaDwgR18FileController::incrementalInfo() const
{
  return m_pDb ? KaDbDatabaseFiling(m_pDb).incrementalInfo() : nullptr;
}
