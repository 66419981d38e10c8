/*
 * Runs a database's undo and redo: it opens steps, writes group and mark records, and replays
 * stored ones. Undo makes the redo filer current while the undo filer replays, so what the replay
 * changes is recorded for redo; redo replays the other way, inside a transaction of its own.
 * Database records come back through applyPartialUndo, which dispatches on their opcode. Marks and
 * groups are steered by flags in the implementation object: replayed records set or clear them,
 * and undoBack's loop reads them. Undo and redo do nothing while the caller has a transaction
 * open.
 */
#include "KaDbDatabase.h"
#include "KaDbDatabaseUcs.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbUndoFiler.h"
#include "KaDbDatabaseInternal.h"
#include "KaDbCurrentVersion.h"
#include "KaDbDimDataUndo.h"
#include "KaDbOwnershipUndo.h"
#include "KaDbQuasiVariables.h"
#include "KaDbLayoutSwitch.h"
#include "KaDbLongTransactionForDatabase.h"
#include "KaDbXrefIdMapping.h"

using KaDbDatabaseInternal::filerImpl;
using KaDbDatabaseInternal::isDimensionOpcode;
using KaDbDatabaseInternal::replayDimensionUndo;

KaDbUndoFiler* KaDbDatabase::undoFiler()
{
  if (m_pDbImpl->isUndoRecordingDisabled() || !m_pDbImpl->isUndoFilerEnabled())
    return nullptr;
  return m_pDbImpl->getDbUndoFiler(true);
}

void KaDbDatabase::startUndoRecord()
{
  // startTransaction opens its own record with its depth, 1 for the first level and 2 for a nested
  // one; 0 stands for a step outside transactions.
  if (m_pDbImpl->numActiveTransactions() > 0)
    return;
  if (KaDbUndoFiler* pFiler = m_pDbImpl->getDbUndoFiler(true))
    static_cast<KaDbUndoFiler*>(pFiler)->startUndoRecord(0);
}

bool KaDbDatabase::hasUndo() const
{
  KaDbUndoFiler* pFiler = m_pDbImpl->currentUndoFiler();
  return pFiler && static_cast<KaDbUndoFiler*>(pFiler)->hasUndo();
}

void KaDbDatabase::undo()
{
  if (m_pDbImpl->numActiveTransactions() > 0)
    return;
  // This reference holds the undo filer while the redo filer takes its place as the current one.
  KaSmartPtr<KaDbUndoFiler> pUndo(static_cast<KaDbUndoFiler*>(m_pDbImpl->currentUndoFiler()));
  if (pUndo.isNull() || !pUndo->hasUndo())
    throw KaError(eUndoOperationNotAvailable);
  m_pDbImpl->fire_undoStarted(this, false);
  KaSmartPtr<KaDbUndoFiler> pRedo = pUndo->redoUndoFiler(true);
  m_pDbImpl->setCurrentUndoFiler(pRedo.get());
  // With no redo filer to write to, recording is switched off for the replay.
  if (pRedo.isNull())
    m_pDbImpl->disableUndoRecording(true);
  m_pDbImpl->setPerformingDbUndo(true);
  try
  {
    startUndoRecord();
    pUndo->undo(0);
  }
  catch (...)
  {
    m_pDbImpl->restoreUndoState(pUndo.get());
    m_pDbImpl->fire_undoAborted(this, false);
    throw;
  }
  m_pDbImpl->restoreUndoState(pUndo.get());
  m_pDbImpl->fire_undoEnded(this, false);
}

namespace
{
// Database undo records: a step start and the records of groups and marks.
enum DatabaseUndoOpcode : KaInt16
{
  kStepStart = 0,
  kGroupEnd = -1,
  kGroupStart = -2,
  kMark = -3,
  kRedoMark = -4,
  kRedoGroupStart = -5,
  kDimensionData = 6,
  kSummaryInfo = 14
};

// A record of the database written straight into the filer the database records into now.
void writeDatabaseRecord(KaDbDatabase* pDb, KaInt16 opcode)
{
  KaDbUndoFiler* pFiler = filerImpl(KaDbDatabaseImpl::getImpl(pDb)->getDbUndoFiler(false));
  if (!pFiler)
    return;
  pFiler->writeObjectUndo(pDb, false);
  // The class goes before the opcode because applyPartialUndo gets the class as an argument and
  // starts reading at the opcode.
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(opcode);
}
} // namespace

void KaDbDatabase::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  if (pClass != KaDbDatabase::desc())
  {
    KaDbObject::applyPartialUndo(pFiler, pClass);
    return;
  }
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  const KaInt16 opcode = pFiler->rdInt16();
  // Opcodes no writer of the family ever uses: skipped, so a newer writer's record does not stop an undo.
  constexpr KaInt16 kFirstUnassigned = 248, kLastUnassigned = 368, kLastOpcode = 461;
  // The limits are inclusive: -6, 300 and 462 return silently here with their data unread, while
  // an opcode that passes and finds no replayer ends in the throw below.
  if (opcode < kRedoGroupStart || opcode > kLastOpcode || (opcode >= kFirstUnassigned && opcode <= kLastUnassigned))
    return;
  switch (opcode)
  {
  case kStepStart:
    // The replay stops here when its depth is reached, unless a whole group is being undone.
    if (!pImpl->isUndoingBlock())
      static_cast<KaDbUndoFiler*>(pFiler)->recordUndone(static_cast<KaUInt32>(pFiler->rdInt32()));
    return;
  case kKaDbCurrentVersionOpcode:
    kaDbReplayCurrentVersionUndo(this, pFiler);
    return;
  case kGroupEnd:
    // Records replay newest first, so a group's end is met before its start. For a group of two
    // steps, -1 sets the flag, the step starts inside are passed over, and -2 clears it; the next
    // step start can then stop the replay.
    pImpl->setUndoingBlock(true);
    return;
  case kGroupStart:
    if (pImpl->isUndoingBlock())
    {
      pImpl->setUndoingBlock(false);
      return;
    }
    // A group undone step by step: redoing its start opens it again.
    writeDatabaseRecord(this, kRedoGroupStart);
    pImpl->setUndoToMark(false);
    pImpl->setUndoBlockStarted(false);
    return;
  case kMark:
    // Undoing a mark leaves -4 for the redo, and redoing -4 writes a -3 again. Clearing the flag
    // ends undoBack's loop; a mark inside a group being undone whole does not end it.
    writeDatabaseRecord(this, kRedoMark);
    if (!pImpl->isUndoingBlock())
      pImpl->setUndoToMark(false);
    return;
  case kRedoMark:
    // setUndoMark would do nothing here, because redo replays inside a transaction; this call
    // writes the mark regardless of that.
    kadbWriteUndoMark(this);
    return;
  case kRedoGroupStart:
    blockUndoRecording(true);
    return;
  case kSummaryInfo:
    restoreSumminfo(this, pFiler);
    return;
  case kDimensionData:
    applyDimDataUndo(pFiler, this);
    return;
  case kKaDbSwitchLayoutUndoOpcode:
    kaDbReplaySwitchLayoutUndo(this, pFiler);
    return;
  case kKaDbSwitchLayoutBeforeOpcode:
  case kKaDbSwitchLayoutAfterOpcode:
    kaDbReplaySwitchLayoutUndoMark(this, pFiler, opcode);
    return;
  case kKaDbRenameLayoutOpcode:
    kaDbReplayRenameLayoutUndoMark(this, pFiler);
    return;
  case kKaDbAssumeOwnershipUndo:
  case kKaDbAssumeOwnershipRedo:
    // The replayer is reached through a pointer that may be null; the record then falls to the
    // throw, since returning would pass for a completed undo.
    if (KaDbOwnershipUndoReplay pReplay = kadbOwnershipUndoReplay())
    {
      pReplay(this, pFiler, opcode);
      return;
    }
    break;
  case KaDbXrefIdMapping::kLoadUnloadOpcode:
  case KaDbXrefIdMapping::kRestoreOriginalOpcode:
  case KaDbXrefIdMapping::kRestoreForwardingOpcode:
  case KaDbXrefIdMapping::kDependentNamesOpcode:
  case KaDbXrefIdMapping::kXbindUndoOpcode:
  case KaDbXrefIdMapping::kXbindRedoOpcode:
  case KaDbXrefIdMapping::kXbindSymbolUndoOpcode:
  case KaDbXrefIdMapping::kXbindSymbolRedoOpcode:
    if (KaDbXrefIdMapping::UndoReplay pReplay = KaDbXrefIdMapping::undoReplay())
    {
      pReplay(this, pFiler, opcode);
      return;
    }
    break;
  case kKaDbLongTransactionOpcode:
    kadbSetLongTransactionForDatabase(this, pFiler->rdSoftPointerId());
    return;
  case KaDbQuasiVariables::kBeforeOpcode:
  case KaDbQuasiVariables::kAfterOpcode:
    KaDbQuasiVariables::replayUndo(this, pFiler, opcode);
    return;
  default:
    // A replayer that declines must leave the filer unread, as kadbReplayUcsUndo does, since the
    // next one reads from the same position.
    if (kadbReplayUcsUndo(this, pFiler, opcode))
      return;
    if (isDimensionOpcode(opcode))
    {
      replayDimensionUndo(this, pFiler, opcode);
      return;
    }
    if (KaDbDatabaseInternal::replayHeaderUndo(this, pFiler, opcode) ||
        KaDbDatabaseInternal::replayTransientUndo(this, pFiler, opcode))
      return;
    break;
  }
  // Every record the database writes is replayed above: any other is a damaged undo stream.
  throw KaError(eFilerError, KaString().format(L"database undo record %d is of no known kind", opcode));
}

void KaDbDatabase::redo()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  if (pImpl->numActiveTransactions() > 0)
    return;
  KaDbUndoFiler* pUndo = filerImpl(pImpl->getDbUndoFiler(false));
  if (!pUndo)
    return;
  KaSmartPtr<KaDbUndoFiler> pRedo = pUndo->redoUndoFiler(false);
  // Unlike undo, which throws, this returns quietly when there is nothing to replay.
  if (pRedo.isNull() || !pRedo->hasUndo())
    return;
  pImpl->fire_undoStarted(this, true);
  pImpl->setPerformingDbUndo(true);
  // The new step drops the redo filer from the undo filer; the local reference keeps it.
  const auto reattach = [&] {
    pImpl->setPerformingDbUndo(false);
    if (KaDbUndoFiler* pCurrent = filerImpl(pImpl->getDbUndoFiler(false)))
      pCurrent->setRedoUndoFiler(pRedo.get());
  };
  bool started = false;
  try
  {
    // The step must be opened first: startUndoRecord does nothing once the transaction is active.
    // The transaction lets a failed replay be rolled back, and the flag set after it keeps the
    // handler from aborting when startTransaction itself threw.
    startUndoRecord();
    startTransaction();
    started = true;
    pRedo->undo(0);
    endTransaction();
  }
  catch (...)
  {
    if (started)
    {
      try
      {
        abortTransaction();
      }
      catch (...)
      {
        // The failure of the replay is the one to report.
      }
    }
    reattach();
    pImpl->fire_undoAborted(this, true);
    throw;
  }
  reattach();
  pImpl->fire_undoEnded(this, true);
}

bool KaDbDatabase::hasRedo() const
{
  KaDbUndoFiler* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false));
  if (!pUndo)
    return false;
  const KaSmartPtr<KaDbUndoFiler> pRedo = pUndo->redoUndoFiler(false);
  return !pRedo.isNull() && pRedo->hasUndo();
}

void KaDbDatabase::undoBack()
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  // Inside a transaction undo replays nothing, so the loop would never end.
  if (pImpl->numActiveTransactions() > 0 || !hasUndo())
    return;
  pImpl->setUndoToMark(true);
  pImpl->setUndoBlockStarted(false);
  try
  {
    // With a mark followed by steps A and B, the passes undo B, then A, then the mark's own step,
    // whose record clears the flag. With no mark or group start to clear it, the loop runs until
    // nothing is left.
    while (pImpl->undoToMark() && hasUndo())
      undo();
  }
  catch (...)
  {
    pImpl->setUndoToMark(false);
    throw;
  }
  pImpl->setUndoToMark(false);
  if (!hasUndo())
    pImpl->setUndoBlockStarted(false);
}

void KaDbDatabase::clearUndo()
{
  if (KaDbUndoFiler* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false)))
    pUndo->clearUndo();
}

void KaDbDatabase::clearRedo()
{
  KaDbUndoFiler* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false));
  if (!pUndo)
    return;
  if (KaSmartPtr<KaDbUndoFiler> pRedo = pUndo->redoUndoFiler(false); !pRedo.isNull())
    pRedo->clearUndo();
}

void KaDbDatabase::setUndoMark()
{
  if (m_pDbImpl->numActiveTransactions() == 0)
    kadbWriteUndoMark(this);
}

bool KaDbDatabase::hasUndoMark() const
{
  KaDbUndoFiler* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false));
  return pUndo && pUndo->hasUndoMark();
}

int KaDbDatabase::getUNDOMARKS() const
{
  KaDbUndoFiler* pUndo = filerImpl(m_pDbImpl->getDbUndoFiler(false));
  return pUndo ? pUndo->getUNDOMARKS() : 0;
}

void KaDbDatabase::blockUndoRecording(bool begin)
{
  KaDbDatabaseImpl* pImpl = m_pDbImpl;
  // A redo replays a group start inside its own transaction.
  if (pImpl->numActiveTransactions() > 0 && !pImpl->isPerformingDbUndo())
    return;
  // Groups do not nest: opening a second one first writes the end of the open one, so the stream
  // gets -1 and then -2. The inner call passes false and cannot recurse further.
  if (begin && pImpl->isUndoBlockStarted())
    blockUndoRecording(false);
  startUndoRecord();
  assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(begin ? kGroupStart : kGroupEnd);
  filerImpl(pFiler)->setBlockingOption(begin ? KaDbUndoFiler::kGroupStarted : KaDbUndoFiler::kGroupEnded);
  // Reached only after the record is written, so without a filer the flag keeps its value.
  pImpl->setUndoBlockStarted(begin);
}

bool KaDbDatabase::isUndoBlockStarted() const
{
  return m_pDbImpl->isUndoBlockStarted();
}

void kadbWriteUndoMark(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNullObjectPointer);
  // Inside a transaction this opens no step, and the mark joins the record already open.
  pDb->startUndoRecord();
  pDb->assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = pDb->undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(kMark);
  filerImpl(pFiler)->setBlockingOption(KaDbUndoFiler::kMarkSet);
}
