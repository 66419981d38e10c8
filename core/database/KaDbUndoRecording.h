#ifndef KA_DB_UNDO_RECORDING_H
#define KA_DB_UNDO_RECORDING_H

#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDatabaseImpl;
class KaDbUndoFiler;

// What objects and the undo filer reach of the database's undo state while they record and replay:
// the filer with the database's own recording switch applied, whether an undo is replaying, and the
// two switches an object's write check sets for the record that follows it (the public undoFiler()
// hands out the filer only while recording is enabled).
class KA_EXPORT KaDbUndoRecording
{
public:
  // eNoDatabase for null.
  explicit KaDbUndoRecording(const KaDbDatabase* pDb);

  // Null while the database's recording is disabled; made on first need with create.
  KaDbUndoFiler* filer(bool create = false) const;
  // The filer the database holds, whatever its recording switch says; null when it holds none.
  KaDbUndoFiler* existingFiler() const;
  bool isPerformingUndo() const;
  // Whether what is written next goes to the filer.
  bool isFilerEnabled() const;
  void setFilerEnabled(bool on) const;
  // Records the next write check even where the object's own state would not.
  bool isOutputForced() const;
  void forceOutput(bool on) const;

private:
  KaDbDatabaseImpl* m_pImpl;
};

#endif
