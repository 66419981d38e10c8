#ifndef KA_DB_ACTIVE_GS_VIEW_ACCESS_H
#define KA_DB_ACTIVE_GS_VIEW_ACCESS_H

#include "KaRootExport.h"

class KaDbDatabase;
class KaGsView;

// The graphics view of the drawing's active viewport, which the viewports above the database know; the
// core module installs it when it starts and removes it when it stops.
using KaDbActiveGsViewFunc = KaGsView* (*)(const KaDbDatabase* pDb);

KA_EXPORT void kadbSetActiveGsViewAccess(KaDbActiveGsViewFunc func);
// Null while nothing is installed.
KA_EXPORT KaDbActiveGsViewFunc kadbActiveGsViewAccess();

#endif
