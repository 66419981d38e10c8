#ifndef KA_DB_ERASED_OBJECT_UNDO_H
#define KA_DB_ERASED_OBJECT_UNDO_H

#include "KaRootExport.h"

class KaDbObject;
class KaDbUndoFiler;

// Kept for callers that hand an erased object to the undo filer: an erased object stays resident with its
// state, so there is nothing to save and nothing is written.
KA_EXPORT void saveErasedObjectForUndo(KaDbObject* pObject, KaDbUndoFiler* pFiler);

#endif
