#ifndef KA_DB_OWNERSHIP_UNDO_H
#define KA_DB_OWNERSHIP_UNDO_H

#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDwgFiler;

// The database's undo records of an ownership move between blocks: the block records write them and
// install their replay the first time they do, so a record never outlives its replay.
inline constexpr KaInt16 kKaDbAssumeOwnershipUndo = 455;
inline constexpr KaInt16 kKaDbAssumeOwnershipRedo = 456;

using KaDbOwnershipUndoReplay = void (*)(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode);
KA_EXPORT void kadbSetOwnershipUndoReplay(KaDbOwnershipUndoReplay pReplay);
KA_EXPORT KaDbOwnershipUndoReplay kadbOwnershipUndoReplay();

#endif
