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
    throw KaError(eNotImplementedYet, KaString(L"the undo of a layout switch waits for the layouts"));
  // The switch back writes the opposite record itself.
  pSwitch->switchTo(pDb, layout);
  const KaDbObjectId paperBlock = pFiler->rdSoftPointerId();
  if (!paperBlock.isNull() && pSwitch->restorePaperSpace)
    pSwitch->restorePaperSpace(pDb, layout, paperBlock);
}
