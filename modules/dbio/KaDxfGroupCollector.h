/*
 * Gathers the groups written to it in memory instead of in a file. Each wr method wraps its value
 * in a new result buffer under the given code and hands it to add, which appends it, so the chain
 * keeps the order of the calls. An object writes itself to the collector first, and the caller
 * then takes the result from chain.
 */
#ifndef KA_DXF_GROUP_COLLECTOR_H
#define KA_DXF_GROUP_COLLECTOR_H

#include "KaDbDxfOutputFiler.h"
#include "KaResBuf.h"

// A writing text filer that keeps what an object writes as a chain of result buffers, one per group,
// with the values typed as the writers gave them: an entity's groups as a DXF file of the current
// version would hold them.
class KaDxfGroupCollector : public KaDbDxfOutputFiler
{
public:
  explicit KaDxfGroupCollector(KaDbDatabase* pDb) : m_pDb(pDb) {}

  // Null until something has been written. The collector keeps its own hold on the head, so groups
  // written after this call still join the same chain.
  KaResBufPtr chain() const { return m_pHead; }
  void add(const KaResBufPtr& p);

  // Writers that ask are told this is a file filer, so they take the same branches as for a real
  // file.
  KaDb::FilerType filerType() const override { return KaDb::kFileFiler; }
  KaDbDatabase* database() const override { return m_pDb; }
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaint = nullptr) const override;

  void wrName(int code, const KaString& value) override { add(KaResBuf::newRb(code, value)); }
  void wrString(int code, const KaString& value) override { add(KaResBuf::newRb(code, value)); }
  void wrBool(int code, bool value) override { add(KaResBuf::newRb(code, value)); }
  void wrInt8(int code, KaInt8 value) override { add(KaResBuf::newRb(code, value)); }
  void wrUInt8(int code, KaUInt8 value) override { add(KaResBuf::newRb(code, value)); }
  void wrInt16(int code, KaInt16 value) override { add(KaResBuf::newRb(code, value)); }
  void wrUInt16(int code, KaUInt16 value) override { add(KaResBuf::newRb(code, value)); }
  void wrInt32(int code, KaInt32 value) override { add(KaResBuf::newRb(code, value)); }
  void wrUInt32(int code, KaUInt32 value) override { add(KaResBuf::newRb(code, value)); }
  void wrInt64(int code, KaInt64 value) override { add(KaResBuf::newRb(code, value)); }
  void wrUInt64(int code, KaUInt64 value) override { add(KaResBuf::newRb(code, value)); }
  // Stored as the handle's ASCII text, unlike an object id, which is passed on as an id.
  void wrHandle(int code, const KaDbHandle& value) override;
  void wrObjectId(int code, const KaDbObjectId& value) override { add(KaResBuf::newRb(code, value)); }
  void wrAngle(int code, double value, int) override { add(KaResBuf::newRb(code, value)); }
  // The unnamed last argument is ignored here and in the angle, point, vector and scale writers:
  // the value is kept as given, with no rounding.
  void wrDouble(int code, double value, int) override { add(KaResBuf::newRb(code, value)); }
  void wrPoint2d(int code, const KaGePoint2d& value, int) override { add(KaResBuf::newRb(code, value)); }
  void wrPoint3d(int code, const KaGePoint3d& value, int) override { add(KaResBuf::newRb(code, value)); }
  void wrVector2d(int code, const KaGeVector2d& value, int) override { add(KaResBuf::newRb(code, value)); }
  void wrVector3d(int code, const KaGeVector3d& value, int) override { add(KaResBuf::newRb(code, value)); }
  void wrScale3d(int code, const KaGeScale3d& value, int) override;
  using KaDbDxfFiler::wrBinaryChunk;
  void wrBinaryChunk(int code, const KaUInt8* pBuffer, KaUInt32 nBytes) override;

private:
  // A plain pointer, not owned: it is only handed back by database().
  KaDbDatabase* m_pDb;
  KaResBufPtr m_pHead;
  // The tail, null exactly when m_pHead is null.
  KaResBufPtr m_pLast;
};

#endif
