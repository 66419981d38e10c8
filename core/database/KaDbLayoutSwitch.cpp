/*
 * Writes and replays the undo records for switching and renaming layouts, reaching the layouts
 * through an installed table of functions. Each record is the database class, an opcode and then
 * its data; the replay functions start at the data and must read it in the order it was written. A
 * replay also leads to the opposite record being written, directly or by the installed function,
 * so the step can be reversed again. Without an undo filer the writers record nothing.
 */
#include "KaDbLayoutSwitch.h"

#include "KaDbDatabase.h"
#include "KaDbUndoFiler.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<const KaDbLayoutSwitch*> g_pSwitch{nullptr};
}

void kadbSetLayoutSwitch(const KaDbLayoutSwitch* pSwitch)
{
  g_pSwitch = pSwitch;
}

const KaDbLayoutSwitch* kadbLayoutSwitch()
{
  return g_pSwitch;
}

void kaDbWriteSwitchLayoutUndo(KaDbDatabase* pDb, const KaDbObjectId& layoutBefore, const KaDbObjectId& paperBlockBefore)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  pDb->assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = pDb->undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(kKaDbSwitchLayoutUndoOpcode);
  pFiler->wrSoftPointerId(layoutBefore);
  pFiler->wrSoftPointerId(paperBlockBefore);
}

void kaDbReplaySwitchLayoutUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler)
{
  const KaDbObjectId layout = pFiler->rdSoftPointerId();
  const KaDbLayoutSwitch* pSwitch = kadbLayoutSwitch();
  if (!pSwitch)
    throw KaError(eNotImplementedYet, KaString(L"the undo of a layout switch needs the layouts of the core library, not installed"));
  // The switch back writes the opposite record itself.
  pSwitch->switchTo(pDb, layout);
  // Read even when restorePaperSpace is not installed, so that the filer ends up past the whole
  // record.
  const KaDbObjectId paperBlock = pFiler->rdSoftPointerId();
  if (!paperBlock.isNull() && pSwitch->restorePaperSpace)
    pSwitch->restorePaperSpace(pDb, layout, paperBlock);
}

namespace
{
// The text passed in opens the error message and so names the operation that could not go on.
const KaDbLayoutSwitch& installedSwitch(const wchar_t* what)
{
  const KaDbLayoutSwitch* pSwitch = kadbLayoutSwitch();
  if (!pSwitch)
    throw KaError(eNotImplementedYet, KaString(what) + L" needs the layouts of the core library, not installed");
  return *pSwitch;
}

// The write check runs even when nothing is being recorded; a null result means there is no undo
// filer, and callers then return without writing.
KaDbUndoFiler* recordingFiler(KaDbDatabase* pDb)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  pDb->assertWriteEnabled(false, true);
  return pDb->undoFiler();
}
} // namespace

void kaDbWriteSwitchLayoutUndoMark(KaDbDatabase* pDb, bool before, const KaDbObjectId& fromLayout,
                                   const KaDbObjectId& toLayout)
{
  KaDbUndoFiler* pFiler = recordingFiler(pDb);
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(before ? kKaDbSwitchLayoutBeforeOpcode : kKaDbSwitchLayoutAfterOpcode);
  pFiler->wrSoftPointerId(fromLayout);
  pFiler->wrSoftPointerId(toLayout);
}

void kaDbReplaySwitchLayoutUndoMark(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, short opcode)
{
  const KaDbObjectId first = pFiler->rdSoftPointerId();
  const KaDbObjectId second = pFiler->rdSoftPointerId();
  // Replayed newest first: the after mark is met first and the before mark last, when the switch back
  // is done; only then are the reactors told.
  if (opcode == kKaDbSwitchLayoutAfterOpcode)
  {
    // The ids are swapped because the replay runs the switch backwards. For a switch from A to B,
    // the after mark (A, B) is met first and becomes the before mark (B, A); the before mark, met
    // last, becomes the after mark (B, A).
    kaDbWriteSwitchLayoutUndoMark(pDb, true, second, first);
    return;
  }
  kaDbWriteSwitchLayoutUndoMark(pDb, false, second, first);
  const KaDbLayoutSwitch& layouts = installedSwitch(L"the undo of a layout switch");
  // Here first is the layout the original switch left, which is current again by now.
  if (layouts.switched)
    layouts.switched(pDb, first);
}

void kaDbWriteRenameLayoutUndoMark(KaDbDatabase* pDb, const KaString& oldName, const KaString& newName)
{
  KaDbUndoFiler* pFiler = recordingFiler(pDb);
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(kKaDbRenameLayoutOpcode);
  pFiler->wrString(oldName);
  pFiler->wrString(newName);
}

void kaDbReplayRenameLayoutUndoMark(KaDbDatabase* pDb, KaDbDwgFiler* pFiler)
{
  const KaString oldName = pFiler->rdString();
  const KaString newName = pFiler->rdString();
  const KaDbLayoutSwitch& layouts = installedSwitch(L"the undo of a layout's renaming");
  // A missing rename is an error, unlike a missing switched, because without it the old name
  // cannot be brought back.
  if (!layouts.rename)
    throw KaError(eNotImplementedYet, KaString(L"the undo of a layout's renaming needs the layouts of the core library, not installed"));
  // The renaming back writes the opposite record itself.
  layouts.rename(pDb, newName, oldName);
}
