#ifndef KA_ID_FILER_H
#define KA_ID_FILER_H

#include "KaDbDwgFiler.h"

// The base of filers that run an object's dwgOutFields only to see its references: every value is
// accepted and dropped, every read gives a neutral value, and the four id writers are left to the
// derived filer, which sees each reference with its kind. Filing code therefore runs unchanged and
// cannot fail for lack of data.
class KaIdFiler : public KaDbDwgFiler
{
public:
  KaDb::FilerType filerType() const override;
  KaResult filerStatus() const override;
  void resetFilerStatus() override;
  KaDb::DwgVersion dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer = nullptr) const override;
  void setController(KaDbFilerController* pController) override;
  KaDbFilerController* controller() const override;

  void seek(KaInt64 offset, KaDb::FilerSeekType seekType) override;
  KaUInt64 tell() const override;

  bool rdBool() override;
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
  void wrString(const KaString& value) override;
  void wrBytes(const void* pBuffer, KaUInt32 nBytes) override;
  void wrInt8(KaInt8 value) override;
  void wrUInt8(KaUInt8 value) override;
  void wrInt16(KaInt16 value) override;
  void wrInt32(KaInt32 value) override;
  void wrInt64(KaInt64 value) override;
  void wrDouble(double value) override;
  void wrDbHandle(const KaDbHandle& handle) override;
  void wrPoint2d(const KaGePoint2d& value) override;
  void wrPoint3d(const KaGePoint3d& value) override;
  void wrVector2d(const KaGeVector2d& value) override;
  void wrVector3d(const KaGeVector3d& value) override;
  void wrScale3d(const KaGeScale3d& value) override;

private:
  KaDbFilerController* m_pController = nullptr;
};

#endif
