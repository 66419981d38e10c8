/*
 * Gives openedForModify() an empty body, so a watcher must implement only modified().
 */
#include "KaDbEvalWatcherPE.h"
#include "KaDbObject.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbEvalWatcherPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

void KaDbEvalWatcherPE::openedForModify(KaDbObject*, const KaDbObject*) {}
