#ifndef KA_FLAT_FILER_H
#define KA_FLAT_FILER_H

#include "KaDbDwgFiler.h"
#include "KaStreamBuf.h"

// A binary filer that files every value as plain little-endian fields on a byte stream, for data
// stored without bit codes (the data-storage records). It knows no database, version or controller
// and passes no object references: all of these fail with 4. Doubles read back checked: zero,
// denormals, infinities and not-a-number come back as 0.0.
class KaFlatFiler : public KaDbDwgFiler
{
public:
  KaFlatFiler() = default;
  explicit KaFlatFiler(KaStreamBuf* pStream) : m_pStream(pStream) {}

  KaStreamBuf* io() const { return m_pStream.get(); }
  void setIo(KaStreamBuf* pStream) { m_pStream = pStream; }

  KaDb::FilerType filerType() const override;
  KaDbFilerController* controller() const override;

  void seek(KaInt64 offset, KaDb::FilerSeekType seekType) override;
  // The position as a 32-bit value.
  KaUInt64 tell() const override;

  bool rdBool() override;
  // A signed 16-bit byte count (negative fails with 83), then the text's 8-bit form.
  KaString rdString() override;
  void rdBytes(void* pBuffer, KaUInt32 nBytes) override;
  KaInt8 rdInt8() override;
  KaUInt8 rdUInt8() override;
  KaInt16 rdInt16() override;
  KaInt32 rdInt32() override;
  KaInt64 rdInt64() override;
  double rdDouble() override;
  KaDbHandle rdDbHandle() override;
  KaDbObjectId rdSoftOwnershipId() override;
  KaDbObjectId rdHardOwnershipId() override;
  KaDbObjectId rdHardPointerId() override;
  KaDbObjectId rdSoftPointerId() override;
  KaGePoint2d rdPoint2d() override;
  KaGePoint3d rdPoint3d() override;
  KaGeVector2d rdVector2d() override;
  KaGeVector3d rdVector3d() override;
  KaGeScale3d rdScale3d() override;

  void wrBool(bool value) override;
  // Text whose 8-bit form is longer than the signed 16-bit count can say fails with 154.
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
  KaStreamBuf* stream() const;

  KaSmartPtr<KaStreamBuf> m_pStream;
};

#endif
