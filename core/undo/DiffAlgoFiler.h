#ifndef DIFF_ALGO_FILER_H
#define DIFF_ALGO_FILER_H

#include "KaDbUndoObjFiler.h"

// Takes an object's present state as it files itself and writes, into the undo filer, the script that
// turns that state back into its saved copy: runs of values equal to consecutive saved items stay,
// values between two runs are deleted, saved items nothing matched are inserted. One greedy pass; only
// values not matched yet are kept. Script: a signed byte per operation, 0 insert one (position, item),
// 1 insert n (n, position, items), 2 delete one (position), 3 delete n (n, position), 4 end; positions
// count in the present state as it stood before the script.
class DiffAlgoFiler : public KaDbDwgFiler
{
public:
  static KaSmartPtr<DiffAlgoFiler> createObject(KaDbUndoObjFiler* pSaved, KaDbDwgFiler* pOutput);
  DiffAlgoFiler(KaDbUndoObjFiler* pSaved, KaDbDwgFiler* pOutput);

  void init(KaDbUndoObjFiler* pSaved, KaDbDwgFiler* pOutput);
  void reset();
  // Closes the script; once, after the object filed itself.
  void writeEnd();
  bool doneDst() const { return m_savedDone == m_pSaved->size(); }

  KaDb::FilerType filerType() const override { return KaDb::kUndoFiler; }
  KaDbDatabase* database() const override { return m_pSaved->database(); }
  void seek(KaInt64, KaDb::FilerSeekType) override {}
  KaUInt64 tell() const override { return 0; }

  // Nothing is read through it.
  bool rdBool() override { return false; }
  KaString rdString() override { return KaString(); }
  void rdBytes(void*, KaUInt32) override {}
  KaInt8 rdInt8() override { return 0; }
  KaUInt8 rdUInt8() override { return 0; }
  KaInt16 rdInt16() override { return 0; }
  KaInt32 rdInt32() override { return 0; }
  KaInt64 rdInt64() override { return 0; }
  double rdDouble() override { return 0.0; }
  KaDbHandle rdDbHandle() override { return KaDbHandle(); }
  KaDbObjectId rdSoftOwnershipId() override { return KaDbObjectId(); }
  KaDbObjectId rdHardOwnershipId() override { return KaDbObjectId(); }
  KaDbObjectId rdHardPointerId() override { return KaDbObjectId(); }
  KaDbObjectId rdSoftPointerId() override { return KaDbObjectId(); }
  KaGePoint2d rdPoint2d() override { return KaGePoint2d::kOrigin; }
  KaGePoint3d rdPoint3d() override { return KaGePoint3d::kOrigin; }
  KaGeVector2d rdVector2d() override { return KaGeVector2d(); }
  KaGeVector3d rdVector3d() override { return KaGeVector3d::kIdentity; }
  KaGeScale3d rdScale3d() override { return KaGeScale3d(1.0, 1.0, 1.0); }

  void wrBool(bool value) override;
  void wrString(const KaString& value) override;
  void wrBytes(const void* pBuffer, KaUInt32 nBytes) override;
  void wrInt8(KaInt8 value) override;
  void wrUInt8(KaUInt8 value) override;
  void wrInt16(KaInt16 value) override;
  void wrInt32(KaInt32 value) override;
  void wrInt64(KaInt64 value) override;
  void wrDouble(double value) override;
  void wrDbHandle(const KaDbHandle& handle) override;
  void wrSoftOwnershipId(const KaDbObjectId& id) override;
  void wrHardOwnershipId(const KaDbObjectId& id) override;
  void wrSoftPointerId(const KaDbObjectId& id) override;
  void wrHardPointerId(const KaDbObjectId& id) override;
  void wrPoint2d(const KaGePoint2d& value) override;
  void wrPoint3d(const KaGePoint3d& value) override;
  void wrVector2d(const KaGeVector2d& value) override;
  void wrVector3d(const KaGeVector3d& value) override;
  void wrScale3d(const KaGeScale3d& value) override;

private:
  // One value, written into the pending filer by put, compared and matched.
  template <class Put>
  void feed(Put put);
  void checkSimpleCase(bool equal);
  void processInput();
  void flushEqual();
  void flushAdd(KaInt32 start, KaInt32 count);
  bool runOpen() const { return m_runStart != -1; }

  KaSmartPtr<KaDbUndoObjFiler> m_pPending;
  KaSmartPtr<KaDbUndoObjFiler> m_pSaved;
  KaDbDwgFiler* m_pOutput = nullptr; // not counted: the undo filer outlives its scripts
  KaInt32 m_savedDone = 0;
  KaInt32 m_savedNext = 0;
  KaInt32 m_runLength = 0;
  KaInt32 m_runStart = -1;
  KaInt32 m_pendingStart = 0;
  KaInt32 m_newIndex = 0;
  KaInt32 m_lastRunEnd = -1;
};

#endif
