/*
 * Keeps one process-wide replay function, null until set, in an atomic that threads may share.
 */
#include "KaDbOwnershipUndo.h"

#include <atomic>

namespace
{
std::atomic<KaDbOwnershipUndoReplay> s_replay{nullptr};
} // namespace

void kadbSetOwnershipUndoReplay(KaDbOwnershipUndoReplay pReplay)
{
  s_replay.store(pReplay);
}

KaDbOwnershipUndoReplay kadbOwnershipUndoReplay()
{
  return s_replay.load();
}
