#ifndef KA_DB_DIM_DATA_UNDO_H
#define KA_DB_DIM_DATA_UNDO_H

#include "KaResBuf.h"

class KaDbDatabase;
class KaDbDwgFiler;

// The undo record of the drawing's dimension variables (database record 6): pairs of a code item (an
// integer holding a dimension variable's DXF group code) and the variable's value, ended by a code item 0.
// Recorded only when the database records undo; the chain is written as given (the caller ends it).
KA_EXPORT void writeDimDataUndo(KaDbDatabase* pDb, KaResBufPtr pChain);
// Replays one record (the filer after its opcode): each variable takes its saved value at once, and the
// values replaced are recorded in the same order for the other direction. A code the dimension variables do
// not have is skipped with its value, and left out of that record, which stays whole.
KA_EXPORT void applyDimDataUndo(KaDbDwgFiler* pFiler, KaDbDatabase* pDb);

#endif
