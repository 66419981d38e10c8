/*
 * Replays one partial undo record of the base object class: the opcode, read first, selects the
 * change and how the rest of the record is read.
 */
#include "KaDbObject.h"
#include "KaDbUndoRecording.h"
#include "KaDbDwgFiler.h"
#include "KaDbObjectInternal.h"
#include "KaDbUndoFiler.h"
#include "KaDbObjectUndoRecords.h"


void KaDbObject::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  // Tested before anything is read, so the filer has not moved when this throws.
  if (pClass != KaDbObject::desc())
    throw KaError(eNotThatKindOfClass);
  KaDbObjectImpl* pImpl = m_pImpl;
  const KaInt16 opcode = pFiler->rdInt16();
  switch (opcode)
  {
  case 0:
  case 1:
  {
    erase(opcode == 1);
    const KaInt32 position = pFiler->rdInt32();
    // Position -1 ends the record; after another position the owner's id follows and is read even
    // if unused.
    if (position == -1)
      break;
    const KaDbObjectId ownerId = pFiler->rdHardPointerId();
    if (position >= 0 && !ownerId.isNull())
      KaDbObjectInternal::putBackInEntityList(this, position, ownerId);
    break;
  }
  case 2:
    // Set before erase, which therefore runs with the mark on; closing the object clears it.
    pImpl->setFlag(kObjUndoAppend, true);
    erase(true);
    break;
  case 3:
    pImpl->setFlag(kObjUndoAppend, true);
    erase(false);
    break;
  case 4:
    KaDbObjectUndoRecords::replayHandOver(this, pFiler);
    break;
  case 5:
  case 6:
  case 7:
  case 8:
  {
    const KaDbObjectId other = pFiler->rdSoftPointerId();
    // The opcode packs two switches: 5 gives false and false, 6 true and false, 7 false and true,
    // 8 both true.
    const int bits = opcode - 5;
    swapIdWith(other, (bits & 1) != 0, (bits & 2) != 0);
    break;
  }
  case 9:
  {
    const KaInt32 modifiedIn = pFiler->rdInt32();
    const KaInt32 savedIn = pFiler->rdInt32();
    KaDbDatabase* pDb = pImpl->database();
    // The depths are applied only while the database is not performing an undo.
    if (!pDb || !KaDbUndoRecording(pDb).isPerformingUndo())
    {
      pImpl->setTransDepths(modifiedIn, savedIn);
      pImpl->setFlag(kObjUndoing, false);
    }
    break;
  }
  case 10:
    KaDbObjectUndoRecords::replayXlate(this, pFiler);
    break;
  case 11:
    assertWriteEnabled(false, true);
    // This record carries no data; replaying it only writes the same record to the current undo
    // filer.
    if (KaDbDwgFiler* pUndo = undoFiler())
      KaDbObjectImpl::wrSubObjModifiedUndo(pUndo);
    break;
  case 12:
  {
    assertWriteEnabled(false, true);
    KaDbDwgFiler* pUndo = undoFiler();
    KaDbDatabase* pDb = pImpl->database();
    // Records the present extended data before dwgInXData reads the old; afterwards it would
    // record the values just restored.
    if (pUndo && pDb && KaDbUndoRecording(pDb).isFilerEnabled())
      KaDbObjectImpl::wrXDataUndo(pUndo, pImpl);
    pImpl->dwgInXData(pFiler);
    pImpl->setFlag(kObjModifiedXData, true);
    break;
  }
  case 13:
    removePersistentReactor(pFiler->rdSoftPointerId());
    break;
  case 14:
    addPersistentReactor(pFiler->rdSoftPointerId());
    break;
  case 15:
    // The stored flag is negated: true makes the object non-annotative.
    KaDbObjectUndoRecords::setAnnotative(this, !pFiler->rdBool());
    break;
  default:
    break; // not a record of this class: ignored
  }
}
