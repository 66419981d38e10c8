#ifndef KA_DB_UNDO_FILER_H
#define KA_DB_UNDO_FILER_H

#include "KaDbDwgFiler.h"

class KaDbDatabase;
class KaRxClass;

// The undo filer as the objects see it: a binary filer that can also carry the database and a class
// descriptor, so a partial-undo record names the class whose applyPartialUndo replays it. Every
// filer of filer type 2 handed out by KaDbDatabase::undoFiler is one of these.
class KA_EXPORT KaDbUndoFiler : public KaDbDwgFiler
{
public:
  virtual void wrDatabase(KaDbDatabase* pDatabase) = 0;
  virtual KaDbDatabase* rdDatabase() = 0;
  virtual void wrClass(const KaRxClass* pClass) = 0;
  virtual KaRxClass* rdClass() = 0;
};

#endif
