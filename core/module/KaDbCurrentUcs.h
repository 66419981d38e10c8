#ifndef KA_DB_CURRENT_UCS_H
#define KA_DB_CURRENT_UCS_H

#include "KaDb.h"
#include "KaDbObjectId.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbDatabase;

// The active viewport: the first "*Active" viewport record in model space (TILEMODE 1), else the active
// viewport of the paper-space block's layout. Open failures throw.
KA_EXPORT KaDbObjectId kadbActiveViewportId(const KaDbDatabase* pDb);
// The UCS of the active viewport, opened for write (failures throw); whether the viewport saves its own UCS
// stays as it was. The header's UCS variables follow through the viewport's own synchronisation.
KA_EXPORT void kadbSetCurrentUCS(KaDbDatabase* pDb, KaDb::OrthographicView view);
KA_EXPORT void kadbSetCurrentUCS(KaDbDatabase* pDb, const KaDbObjectId& ucsId);
KA_EXPORT void kadbSetCurrentUCS(KaDbDatabase* pDb, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                                 const KaGeVector3d& yAxis);

#endif
