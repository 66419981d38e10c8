#ifndef KA_DB_DATABASE_UCS_H
#define KA_DB_DATABASE_UCS_H

#include "KaDbDatabase.h"

// The model-space (UCS...) and paper-space (PUCS...) coordinate system as one change: false, and nothing
// done, when all five equal the stored values; else announced under "UCS" or "PUCS" (no per-variable
// notification), undo record 7 or 8.
KA_EXPORT bool kadbSetUCS(KaDbDatabase* pDb, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                          const KaGeVector3d& yAxis, const KaDbObjectId& ucsId, KaDb::OrthographicView view);
KA_EXPORT bool kadbSetPUCS(KaDbDatabase* pDb, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                           const KaGeVector3d& yAxis, const KaDbObjectId& ucsId, KaDb::OrthographicView view);
// Replays undo record 7 or 8; false for another opcode.
KA_EXPORT bool kadbReplayUcsUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode);

#endif
