/*
 * Gives the layout reactor its class table and an empty body for each event. As none is pure, a
 * deriving class overrides just the events it wants, and whoever fires an event can call it on
 * every reactor without asking whether it is handled.
 */
#include "KaDbLayoutManagerReactor.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbLayoutManagerReactor, KaRxObject, KA_RX_NO_CONSTRUCTOR);

void KaDbLayoutManagerReactor::layoutCreated(const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::layoutToBeRemoved(const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::layoutRemoved(const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::abortLayoutRemoved(const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::layoutToBeCopied(const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::layoutCopied(const KaString&, const KaDbObjectId&, const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::abortLayoutCopied(const KaString&, const KaDbObjectId&) {}
// The three rename events take the old name first and one id, as a rename leaves the layout's id
// alone.
void KaDbLayoutManagerReactor::layoutToBeRenamed(const KaString&, const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::layoutRenamed(const KaString&, const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::abortLayoutRename(const KaString&, const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::layoutSwitched(const KaString&, const KaDbObjectId&) {}
// The first argument is a style table here, not a layout name.
void KaDbLayoutManagerReactor::plotStyleTableChanged(const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::layoutToBeDeactivated(const KaString&, const KaDbObjectId&) {}
void KaDbLayoutManagerReactor::layoutsReordered() {}
