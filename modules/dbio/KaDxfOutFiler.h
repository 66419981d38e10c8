#ifndef KA_DXF_OUT_FILER_H
#define KA_DXF_OUT_FILER_H

#include "KaDbDxfOutputFiler.h"
#include "KaDxfCodePage.h"

#include <memory>
#include <unordered_set>

class KaDbStub;

class KaDxfGroupWriter;

// The text filer objects write themselves to: every group goes straight to the group writer, text
// in the file's encoding, ids as their handles. Reading is refused, except that a writer made over
// a stream by itself reads back what it wrote after seek(0, start).
class KaDxfOutFiler : public KaDbDxfOutputFiler
{
public:
  using KaDbDxfFiler::wrBinaryChunk;

  // The writer and code page stay the caller's.
  KaDxfOutFiler(KaDbDatabase* pDb, KaDb::DwgVersion version, KaDxfGroupWriter* pWriter, KaDxfCodePage* pCodePage);
  ~KaDxfOutFiler() override;

  void addRef() override;
  void release() override;
  long numRefs() const override;

  KaDb::FilerType filerType() const override { return m_lookOnly ? KaDb::kCopyFiler : KaDb::kFileFiler; }
  // What objects write is looked at, not filed: they name no losses to it.
  void setLookOnly() { m_lookOnly = true; }
  // R11 and R12 files with handles: a record an object makes up for its older form (the VERTEX of a
  // light polyline) gets the next handle of *pNext right after its name; null: none given.
  void setRecordHandles(KaUInt64* pNext) { m_pNextHandle = pNext; }
  // The record written last ends here: its handle, if it still wants one, goes out now.
  void endRecord()
  {
    if (m_wantsHandle)
      handOut(0);
  }
  bool leavesOut(const KaDbObjectId& id) const override;
  // Objects this write leaves out; the set stays the caller's.
  void setLeftOut(const std::unordered_set<const KaDbStub*>* pLeftOut) { m_pLeftOut = pLeftOut; }
  KaDbDatabase* database() const override { return m_pDb; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaint = nullptr) const override;
  void setController(KaDbFilerController* pController) override { m_pController = pController; }
  KaDbFilerController* controller() const override { return m_pController; }
  KaResult filerStatus() const override { return eOk; }
  void resetFilerStatus() override {}
  int precision() const override;
  void setPrecision(int decimalPlaces) override;
  KaUInt64 tell() const override;

  void wrName(int code, const KaString& value) override;
  void wrString(int code, const KaString& value) override;
  void wrBool(int code, bool value) override;
  void wrInt8(int code, KaInt8 value) override;
  void wrUInt8(int code, KaUInt8 value) override;
  void wrInt16(int code, KaInt16 value) override;
  void wrUInt16(int code, KaUInt16 value) override;
  void wrInt32(int code, KaInt32 value) override;
  void wrUInt32(int code, KaUInt32 value) override;
  void wrInt64(int code, KaInt64 value) override;
  void wrUInt64(int code, KaUInt64 value) override;
  void wrHandle(int code, const KaDbHandle& value) override;
  void wrObjectId(int code, const KaDbObjectId& value) override;
  void wrAngle(int code, double value, int precision = -1) override;
  void wrDouble(int code, double value, int precision = -1) override;
  void wrPoint2d(int code, const KaGePoint2d& value, int precision = -1) override;
  void wrPoint3d(int code, const KaGePoint3d& value, int precision = -1) override;
  void wrVector2d(int code, const KaGeVector2d& value, int precision = -1) override;
  void wrVector3d(int code, const KaGeVector3d& value, int precision = -1) override;
  void wrScale3d(int code, const KaGeScale3d& value, int precision = -1) override;
  void wrBinaryChunk(int code, const KaUInt8* pBuffer, KaUInt32 nBytes) override;

private:
  void handOut(int code);
  // Every group goes out after this: a record still without its handle gets one first.
  void before(int code)
  {
    if (m_wantsHandle) [[unlikely]]
      handOut(code);
  }

  KaDbDatabase* m_pDb;
  KaDb::DwgVersion m_version;
  KaDxfGroupWriter* m_pWriter;
  KaDxfCodePage* m_pCodePage;
  KaDbFilerController* m_pController = nullptr;
  const std::unordered_set<const KaDbStub*>* m_pLeftOut = nullptr;
  long m_refs = 1;
  bool m_lookOnly = false;
  KaUInt64* m_pNextHandle = nullptr;
  bool m_wantsHandle = false; // a record was begun with handles given, and no group 5 followed its name yet
};

#endif
