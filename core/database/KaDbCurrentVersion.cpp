/*
 * Changes a database's version pair and records the replaced pair for undo. The replay reads a
 * pair and goes through the same setter, which records the pair current at that moment, so an undo
 * writes its own redo.
 */
#include "KaDbCurrentVersion.h"

#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbUndoFiler.h"
#include "KaError.h"

void kaDbSetCurrentVersion(KaDbDatabase* pDb, KaDb::DwgVersion version, KaDb::MaintReleaseVer maintVersion)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  pDb->assertWriteEnabled(false, true);
  if (KaDbUndoFiler* pFiler = pDb->undoFiler())
  {
    // Written before the assignments below, while the members still hold the old pair. The order
    // is the reading order of the replay, which starts after the opcode.
    pFiler->wrClass(KaDbDatabase::desc());
    pFiler->wrInt16(kKaDbCurrentVersionOpcode);
    pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_version));
    pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_maintVersion));
  }
  pImpl->m_version = version;
  pImpl->m_maintVersion = maintVersion;
}

void kaDbReplayCurrentVersionUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler)
{
  // Two separate statements fix the reading order; C++ leaves the evaluation order of function
  // arguments open.
  const KaInt16 version = pFiler->rdInt16();
  const KaInt16 maintVersion = pFiler->rdInt16();
  kaDbSetCurrentVersion(pDb, static_cast<KaDb::DwgVersion>(version), static_cast<KaDb::MaintReleaseVer>(maintVersion));
}
