#ifndef KA_DB_INDEXING_MODE_H
#define KA_DB_INDEXING_MODE_H

#include "KaRootExport.h"

class KaDbDatabase;

// The drawing's indexing-mode bits, 0 in a new drawing; bit 2 has the blocks record the entities changed
// between two index updates. Stored as given, without validation, notification or undo; a change reaches the
// drawings of the attached external references.
KA_EXPORT int kadbIndexingMode(const KaDbDatabase* pDb);
KA_EXPORT void kadbSetIndexingMode(KaDbDatabase* pDb, int mode);

// Gives model space its change list after a load when the indexing mode asks for one. The change lists
// live above the database; the core module installs this when it starts and removes it when it stops.
using KaDbChangeListMaker = void (*)(KaDbDatabase* pDb);
KA_EXPORT void kadbSetChangeListMaker(KaDbChangeListMaker maker);
KA_EXPORT KaDbChangeListMaker kadbChangeListMaker();

#endif
