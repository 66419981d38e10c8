#ifndef KA_DB_UNDO_FILER_IMPL_H
#define KA_DB_UNDO_FILER_IMPL_H

#include "KaArray.h"
#include "KaCopyFilerBase2.h"
#include "KaDbDwgCopyFiler.h"
#include "KaDbUndoController.h"
#include "KaDbUndoFiler.h"
#include "KaObjectsAllocator.h"
#include "KaStreamBuf.h"

#include <map>

class KaDbHostAppProgressMeter;
class KaDbObject;

// The host's store of finished steps behind the database's undo filer; null when there is none.
KA_EXPORT KaDbUndoController* kadbGetUndoController(KaDbDatabase* pDb);

// The undo filer of one database. Records are chained backwards in a byte stream: each starts with
// the offset of the one before it, then the object's id and whether the record holds the whole
// object or a partial change (class, opcode, payload). A step starts with a record of the database
// carrying its depth; undo(depth) replays newest first until it has replayed a step start whose
// depth is at most depth. While it replays, the database records into the redo filer hung off it.
class KA_EXPORT KaDbUndoFilerImpl : public KaDbDwgCopyFiler<KaCopyFilerBase2<KaDbUndoFiler, KaStreamBuf>>
{
public:
  using DiffCopy = std::pair<KaInt32, KaSmartPtr<KaDbDwgFiler>>;
  using DiffCopyArray = KaArray<DiffCopy, KaObjectsAllocator<DiffCopy>>;
  using DiffDataMap = std::map<KaDbObjectId, DiffCopyArray>;

  // Page size of the in-memory stream used when the host supplies none.
  static constexpr KaUInt32 kPageDataSize = 8192;
  static constexpr KaUInt32 kNoDepthReached = 0xFFFFFFFFu;

  // The only way filers are made: constructed, initialised for the database, counted.
  static KaSmartPtr<KaDbUndoFiler> createObject(KaDbDatabase* pDatabase);

  ~KaDbUndoFilerImpl() override;

  KaDb::FilerType filerType() const override { return KaDb::kUndoFiler; }

  // Database and class descriptors travel as their in-process address.
  void wrDatabase(KaDbDatabase* pDatabase) override;
  KaDbDatabase* rdDatabase() override;
  void wrClass(const KaRxClass* pClass) override;
  KaRxClass* rdClass() override;

  // Refills the stream with the newest step the controller keeps; false when there is none.
  virtual bool load();
  // Chooses and prepares the stream; called once by createObject.
  virtual void init(KaDbDatabase* pDatabase);
  // Not owned; driven by undo.
  virtual void setProgressMeter(KaDbHostAppProgressMeter* pMeter);
  void undo(KaUInt32 depth) override;
  // Begins a step; depth 0 begins a top-level step and ends what can be redone.
  void startUndoRecord(KaUInt32 depth) override;
  bool hasUndo() const override;
  // The record header; with full also the whole object. Without full the caller goes on with
  // wrClass, an int16 opcode and the payload the class's applyPartialUndo reads back.
  void writeObjectUndo(KaDbObject* pObject, bool full) override;
  // Undo never keeps erased objects apart from their ids.
  virtual KaSmartPtr<KaDbObject> getErasedObject(const KaDbHandle& handle);

  // Called by the replay of a step start.
  void recordUndone(KaUInt32 depth) override;
  void clearUndo() override;
  // The redo filer slot; with create, fills an empty one while there is something it could redo.
  KaSmartPtr<KaDbUndoFilerImpl>& redoFiler(bool create);
  KaSmartPtr<KaDbUndoFiler> redoUndoFiler(bool create) override { return KaSmartPtr<KaDbUndoFiler>(redoFiler(create).get()); }
  void setRedoUndoFiler(KaDbUndoFiler* pFiler) override
  {
    m_pRedoFiler = KaSmartPtr<KaDbUndoFilerImpl>(static_cast<KaDbUndoFilerImpl*>(pFiler));
  }
  void setBlockingOption(KaUInt32 option) override { m_nBlockingOption = option; }
  KaUInt32 blockingOption() const { return m_nBlockingOption; }
  bool hasUndoMark() const override;
  // Marks that can still be undone; those inside a closed group do not count.
  int getUNDOMARKS() const override;
  KaDbUndoController* getUndoController() const { return m_pUndoController.get(); }
  KaUInt32 depthReached() const { return m_nDepthReached; }
  KaInt64 newestRecord() const { return m_nNewestRecord; }

  // Differential data: the saved copies of objects (item filers), by id, deepest last. A whole-object
  // record then starts with a form byte (0x40: the object's saved mark): 0 the whole object, 1 a diff
  // base (its depth; the copy stays in memory), 2 a diff script (its depth and the script that turns
  // the object's state back into the copy).
  void swapIds(const KaDbObjectId& id1, const KaDbObjectId& id2) override;
  void appendDiffData(const KaDbObjectId& id, KaInt32 depth, KaDbDwgFiler* pCopy);
  void clearDiffDataAll();
  void flushDiffDataAll();
  void flushDiffData(KaDbObject* pObject, bool restore) override;
  void checkDiffUndoState(KaInt32 depth, KaDbObject* pObject) override;
  // A complete script record of the object against the copy.
  void writeObjDiff(KaDbObject* pObject, KaInt32 depth, KaDbDwgFiler* pCopy);
  const DiffDataMap& diffData() const { return m_diffData; }

protected:
  KaDbUndoFilerImpl() = default;

private:
  // The host's parts, asked through the database: the stream to record into and the store of
  // finished steps; null when the host has none.
  KaSmartPtr<KaStreamBuf> newHostUndoStream();
  KaSmartPtr<KaDbUndoController> newHostUndoController();
  // Opens the record's object and replays the rest of the record; end is where the record ends.
  void replayRecord(const KaDbObjectId& id, KaInt64 end);
  // After a failed replay: takes back what the replay recorded into the database's current filer.
  void rollBackRecording();
  void emptyStream();
  void startMeter();
  // Chains a record of the object (its head: the previous record, the object, whether its state
  // follows) and writes its body; a record the body fails in is taken out of the chain again.
  template <class Body>
  void writeRecord(KaDbObject* pObject, bool full, Body body);
  // The body of a diff-base record: the depth, and the object's state kept as its saved copy.
  void writeObjectForDiff(KaDbObject* pObject);
  // The replay of a diff-base (script false) or diff-script record after its form byte.
  void readObjectDiff(KaDbObject* pObject, bool script);

  KaUInt32 m_nDepthReached = 0;
  bool m_bHasData = false;
  KaUInt32 m_nBlockingOption = 0;
  KaInt32 m_nTrailerSize = 0;
  KaInt64 m_nNewestRecord = -1;
  KaDbHostAppProgressMeter* m_pMeter = nullptr;
  KaSmartPtr<KaDbUndoController> m_pUndoController;
  KaSmartPtr<KaDbUndoFilerImpl> m_pRedoFiler;
  DiffDataMap m_diffData;
};

#endif
