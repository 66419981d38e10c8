#ifndef KA_DB_DATABASE_INTERNAL_H
#define KA_DB_DATABASE_INTERNAL_H

#include "KaDbUndoFiler.h"
#include "KaError.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbDwgFiler;

// Helpers shared by the sources of KaDbDatabase; not part of its interface.
namespace KaDbDatabaseInternal
{
inline KaDbUndoFiler* filerImpl(KaDbUndoFiler* pFiler)
{
  return pFiler;
}

[[noreturn]] inline void waitsFor(const wchar_t* operation, const wchar_t* what)
{
  throw KaError(eNotImplementedYet, KaString(operation) + KaString(L" waits for ") + KaString(what));
}

// Replays the undo record of a dimension variable: its old value goes back through the setter.
void replayDimensionUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode);
bool isDimensionOpcode(int opcode);
// Replays the undo record of a header variable through its setter; false for an opcode of no variable.
bool replayHeaderUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode);
// Replays the undo record of a user string or BINDTYPE (stored back raw); false for another opcode.
bool replayTransientUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode);
} // namespace KaDbDatabaseInternal

#endif
