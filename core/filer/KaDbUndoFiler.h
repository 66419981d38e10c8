#ifndef KA_DB_UNDO_FILER_H
#define KA_DB_UNDO_FILER_H

#include "KaDbDwgFiler.h"

class KaDbDatabase;
class KaDbObject;
class KaRxClass;

// The undo filer as the database and the objects see it: a binary filer that can also carry the
// database and a class descriptor, so a partial-undo record names the class whose applyPartialUndo
// replays it, and the recording and replaying of undo steps. Every filer of filer type 2 handed out by
// KaDbDatabase::undoFiler is one of these; the undo subsystem makes them (KaDbUndoFilerImpl).
class KA_EXPORT KaDbUndoFiler : public KaDbDwgFiler
{
public:
  // How the step recorded next stands to groups and marks.
  enum BlockingOption : KaUInt32
  {
    kPlainStep = 0,
    kGroupStarted = 1,
    kGroupEnded = 2,
    kMarkSet = 3
  };

  // A new undo filer of the database, through the factory the core module installs at start-up.
  using Factory = KaSmartPtr<KaDbUndoFiler> (*)(KaDbDatabase* pDatabase);
  static void setFactory(Factory factory);
  static KaSmartPtr<KaDbUndoFiler> create(KaDbDatabase* pDatabase);

  virtual void wrDatabase(KaDbDatabase* pDatabase) = 0;
  virtual KaDbDatabase* rdDatabase() = 0;
  virtual void wrClass(const KaRxClass* pClass) = 0;
  virtual KaRxClass* rdClass() = 0;

  virtual void undo(KaUInt32 depth) = 0;
  virtual void startUndoRecord(KaUInt32 depth) = 0;
  virtual bool hasUndo() const = 0;
  virtual void writeObjectUndo(KaDbObject* pObject, bool full) = 0;
  virtual void recordUndone(KaUInt32 depth) = 0;
  virtual void clearUndo() = 0;
  virtual bool hasUndoMark() const = 0;
  virtual int getUNDOMARKS() const = 0;
  virtual void setBlockingOption(KaUInt32 option) = 0;
  // The filer of what was undone, for redo: made when create is set and there is something to redo
  // into; else null while there is none.
  virtual KaSmartPtr<KaDbUndoFiler> redoUndoFiler(bool create) = 0;
  virtual void setRedoUndoFiler(KaDbUndoFiler* pFiler) = 0;

  // Differential undo (while its process switch is on): the saved copy of the object at its saved
  // depth closed into a script record, or with restore the object put back into it without a record.
  virtual void flushDiffData(KaDbObject* pObject, bool restore) = 0;
  // Before a change of the object at the depth that will not be recorded: its saved copy there is
  // closed and its present state recorded whole.
  virtual void checkDiffUndoState(KaInt32 depth, KaDbObject* pObject) = 0;
  // Two objects exchanged their ids: so do their newest saved copies.
  virtual void swapIds(const KaDbObjectId& id1, const KaDbObjectId& id2) = 0;
};

#endif
