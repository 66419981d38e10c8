#ifndef KA_DB_CURRENT_VERSION_H
#define KA_DB_CURRENT_VERSION_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDwgFiler;

// The file version the database reports, changed undoably: the version and maintenance release it replaces
// go into the database's undo record 1 (each as a 16-bit integer), so an undo or redo gives them back exactly.
inline constexpr KaInt16 kKaDbCurrentVersionOpcode = 1;
KA_EXPORT void kaDbSetCurrentVersion(KaDbDatabase* pDb, KaDb::DwgVersion version, KaDb::MaintReleaseVer maintVersion);
// Replays record 1 (the opcode read): the version read is set again, which records the one it replaces.
KA_EXPORT void kaDbReplayCurrentVersionUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler);

#endif
