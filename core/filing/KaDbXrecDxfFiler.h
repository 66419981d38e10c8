#ifndef KA_DB_XREC_DXF_FILER_H
#define KA_DB_XREC_DXF_FILER_H

#include "KaDbDxfFiler.h"
#include "KaDbXrecord.h"
#include "KaDbXrecordIterator.h"
#include "KaRefCounter.h"

// A text filer over an xrecord's data: code that keeps structured data in xrecords writes and reads it
// with the ordinary text-filer calls. Written groups wait in a chain and reach the record at push (or
// when the filer goes away); reading walks the items the record held when the filer was made. One
// filer either writes or reads. Created with new; counts its own references, starting at 1.
class KA_EXPORT KaDbXrecDxfFiler : public KaDbDxfFiler
{
public:
  // The record must be open for read to read and for write to push. 20 for a null record.
  KaDbXrecDxfFiler(KaDbXrecord* pXrecord, KaDbDatabase* pDb);
  // Pushes what was written; a failing push is lost with the filer, so callers that care push first.
  ~KaDbXrecDxfFiler() override;

  void addRef() override { ++m_nRefs; }
  void release() override
  {
    if (--m_nRefs == 0)
      delete this;
  }
  long numRefs() const override { return m_nRefs; }

  // Appends the written chain to the record; nothing when nothing was written.
  void push();

  KaDb::FilerType filerType() const override { return KaDb::kCopyFiler; }
  KaDbDatabase* database() const override { return m_pDb; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const override;

  bool atEOF() override;
  // The record's data is one object without extended data: its end is the end of the items.
  bool atEndOfObject() override { return atEOF(); }
  bool atExtendedData() override { return false; }
  // 46 past the last item.
  int nextItem() override;
  // 4 when a group is pushed back already or none was read.
  void pushBackItem() override;

  using KaDbDxfFiler::rdString;
  void rdString(KaString& value) override;
  bool rdBool() override;
  KaInt8 rdInt8() override;
  KaInt16 rdInt16() override;
  KaInt32 rdInt32() override;
  KaInt64 rdInt64() override;
  KaUInt8 rdUInt8() override;
  KaUInt16 rdUInt16() override;
  KaUInt32 rdUInt32() override;
  KaUInt64 rdUInt64() override;
  KaDbHandle rdHandle() override;
  // Handles resolve against the filer's database: 122 without one.
  KaDbObjectId rdObjectId() override;
  double rdAngle() override;
  double rdDouble() override;
  void rdPoint2d(KaGePoint2d& value) override;
  void rdPoint3d(KaGePoint3d& value) override;
  void rdVector2d(KaGeVector2d& value) override;
  void rdVector3d(KaGeVector3d& value) override;
  void rdScale3d(KaGeScale3d& value) override;
  void rdBinaryChunk(KaBinaryData& value) override;

  using KaDbDxfFiler::wrBinaryChunk;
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
  // A new buffer of the code after the current one, which it becomes.
  KaResBuf* append(int code);

  KaRefCounter m_nRefs;
  KaDbXrecordIteratorPtr m_pCursor;
  KaSmartPtr<KaDbXrecord> m_pXrecord;
  KaDbDatabase* m_pDb;
  KaResBufPtr m_pHead;
  KaResBufPtr m_pCurrent;
  bool m_pushedBack = false;
  // Items the record held when the filer was made, and how many were read: later pushes stay unread.
  KaUInt32 m_itemCount = 0;
  KaUInt32 m_itemsRead = 0;
};

#endif
