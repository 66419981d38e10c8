#ifndef KA_DB_OWNERSHIP_UNDO_H
#define KA_DB_OWNERSHIP_UNDO_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDwgFiler;

// The database's undo records of an ownership move between blocks: the block records write them and
// install their replay the first time they do, so a record never outlives its replay.
inline constexpr KaInt16 kKaDbAssumeOwnershipUndo = 455;
inline constexpr KaInt16 kKaDbAssumeOwnershipRedo = 456;

// One entity of such a record: where it was before the move.
struct OwnershipData
{
  KaDbObjectId owner;
  KaDbObjectId entity;
  KaInt32 position = 0;
};
// Lower places first, so that putting entities back in this order finds every saved place there.
inline bool compareOwnershipIndex(const OwnershipData& a, const OwnershipData& b)
{
  return a.position < b.position;
}

using KaDbOwnershipUndoReplay = void (*)(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode);
KA_EXPORT void kadbSetOwnershipUndoReplay(KaDbOwnershipUndoReplay pReplay);
KA_EXPORT KaDbOwnershipUndoReplay kadbOwnershipUndoReplay();

#endif
