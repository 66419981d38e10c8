/*
 * Joins a DXF writer and a DXF reader of one stream in a single filer. Writing goes through the
 * base class, while the read overrides pass their calls to an inner reader. That reader exists
 * only after seek, so a caller writes all its groups, seeks to the start, then reads.
 */
#ifndef KA_DXF_STREAM_FILER_H
#define KA_DXF_STREAM_FILER_H

#include "KaDxfInFiler.h"
#include "KaDxfOutFiler.h"
#include "KaStreamBuf.h"

class KaDxfGroupWriter;

// A DXF writer over a stream of its own, for callers that write groups one by one (layer-state
// export). After seek(0, start) it reads back what it wrote.
class KaDxfStreamFiler : public KaDxfOutFiler
{
public:
  using KaDbDxfFiler::rdString;
  using KaDbDxfFiler::wrBinaryChunk;

  // Throws eNullObjectPointer for a null stream. The group writer and code page are made here, a
  // new pair for each filer.
  static KaSmartPtr<KaDbDxfFiler> create(KaDbDatabase* pDb, KaStreamBuf* pStream);
  ~KaDxfStreamFiler() override;

  // Only offset 0 from the start is accepted; anything else throws eNotApplicable. Calling it
  // again replaces the reader, so the groups can be read once more from the beginning.
  void seek(KaInt64 offset, KaDb::FilerSeekType seekType) override;

  bool atEOF() override { return reader().atEOF(); }
  bool atEndOfObject() override { return reader().atEndOfObject(); }
  bool atExtendedData() override { return reader().atExtendedData(); }
  bool atSubclassData(const KaString& name) override { return reader().atSubclassData(name); }
  bool atEmbeddedObjectStart() override { return reader().atEmbeddedObjectStart(); }
  int nextItem() override { return reader().nextItem(); }
  void pushBackItem() override { reader().pushBackItem(); }
  void rdString(KaString& value) override { reader().rdString(value); }
  bool rdBool() override { return reader().rdBool(); }
  KaInt8 rdInt8() override { return reader().rdInt8(); }
  KaInt16 rdInt16() override { return reader().rdInt16(); }
  KaInt32 rdInt32() override { return reader().rdInt32(); }
  KaInt64 rdInt64() override { return reader().rdInt64(); }
  KaUInt8 rdUInt8() override { return reader().rdUInt8(); }
  KaUInt16 rdUInt16() override { return reader().rdUInt16(); }
  KaUInt32 rdUInt32() override { return reader().rdUInt32(); }
  KaUInt64 rdUInt64() override { return reader().rdUInt64(); }
  KaDbHandle rdHandle() override { return reader().rdHandle(); }
  KaDbObjectId rdObjectId() override { return reader().rdObjectId(); }
  double rdAngle() override { return reader().rdAngle(); }
  double rdDouble() override { return reader().rdDouble(); }
  void rdPoint2d(KaGePoint2d& value) override { reader().rdPoint2d(value); }
  void rdPoint3d(KaGePoint3d& value) override { reader().rdPoint3d(value); }
  void rdVector2d(KaGeVector2d& value) override { reader().rdVector2d(value); }
  void rdVector3d(KaGeVector3d& value) override { reader().rdVector3d(value); }
  void rdScale3d(KaGeScale3d& value) override { reader().rdScale3d(value); }
  void rdBinaryChunk(KaBinaryData& value) override { reader().rdBinaryChunk(value); }

private:
  KaDxfStreamFiler(KaDbDatabase* pDb, KaStreamBuf* pStream, std::unique_ptr<KaDxfGroupWriter> pWriter,
                   std::unique_ptr<KaDxfCodePage> pCodePage);
  // The reading side; 4 ("Not applicable") while the filer writes.
  KaDxfInFiler& reader();

  KaDbDatabase* m_pDb;
  KaSmartPtr<KaStreamBuf> m_pStream;
  // The base class is given plain pointers to this writer and to the code page; they are owned
  // here.
  std::unique_ptr<KaDxfGroupWriter> m_pWriter;
  std::unique_ptr<KaDxfCodePage> m_pCodePage;
  // Null while the filer writes, so its presence is the mode switch that reader(), seek and the
  // destructor test. Declared last, it is destroyed before the stream it reads.
  std::unique_ptr<KaDxfInFiler> m_pReader;
};

#endif
