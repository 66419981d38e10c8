#ifndef KA_DB_DIFF_UNDO_SWITCH_H
#define KA_DB_DIFF_UNDO_SWITCH_H

#include "KaRootExport.h"

// The process-wide switch of differential undo, off at start. Every undo operation reads it at the
// moment of use; the undo stream carries no mark of it.
KA_EXPORT bool kadbIsDiffUndoEnabled();
KA_EXPORT void kadbSetDiffUndoEnabled(bool enabled);

#endif
