/*
 * Gives the neutral half of a reference-collecting filer: values written through it vanish, reads
 * need no data, and the status stays eOk. The one thing it keeps between calls is the controller
 * pointer. The four id writers have no body here, so a derived class supplies them and there meets
 * the references.
 */
#include "KaIdFiler.h"

KaDb::FilerType KaIdFiler::filerType() const
{
  return KaDb::kIdFiler;
}

KaResult KaIdFiler::filerStatus() const
{
  return eOk;
}

void KaIdFiler::resetFilerStatus() {}

// Filing code that branches on the version takes its kDHL_2018 path, so the references seen are
// the ones written for that version. The out argument may be null.
KaDb::DwgVersion KaIdFiler::dwgVersion(KaDb::MaintReleaseVer* pMaintReleaseVer) const
{
  if (pMaintReleaseVer)
    *pMaintReleaseVer = static_cast<KaDb::MaintReleaseVer>(1);
  return KaDb::kDHL_2018;
}

void KaIdFiler::setController(KaDbFilerController* pController)
{
  // Kept as a plain pointer and handed back by controller(); this class does not delete it.
  m_pController = pController;
}

KaDbFilerController* KaIdFiler::controller() const
{
  return m_pController;
}

void KaIdFiler::seek(KaInt64, KaDb::FilerSeekType) {}

// Nothing is counted, so a size worked out from two positions is 0.
KaUInt64 KaIdFiler::tell() const
{
  return 0;
}

bool KaIdFiler::rdBool()
{
  return false;
}

KaString KaIdFiler::rdString()
{
  return KaString();
}

// The caller's buffer keeps whatever it held before the call.
void KaIdFiler::rdBytes(void*, KaUInt32) {}

KaInt8 KaIdFiler::rdInt8()
{
  return 0;
}

KaUInt8 KaIdFiler::rdUInt8()
{
  return 0;
}

KaInt16 KaIdFiler::rdInt16()
{
  return 0;
}

KaInt32 KaIdFiler::rdInt32()
{
  return 0;
}

KaInt64 KaIdFiler::rdInt64()
{
  return 0;
}

double KaIdFiler::rdDouble()
{
  return 0.0;
}

KaDbHandle KaIdFiler::rdDbHandle()
{
  return KaDbHandle();
}

KaDbObjectId KaIdFiler::rdSoftOwnershipId()
{
  return KaDbObjectId();
}

KaDbObjectId KaIdFiler::rdHardOwnershipId()
{
  return KaDbObjectId();
}

KaDbObjectId KaIdFiler::rdHardPointerId()
{
  return KaDbObjectId();
}

KaDbObjectId KaIdFiler::rdSoftPointerId()
{
  return KaDbObjectId();
}

KaGePoint2d KaIdFiler::rdPoint2d()
{
  return KaGePoint2d::kOrigin;
}

KaGePoint3d KaIdFiler::rdPoint3d()
{
  return KaGePoint3d::kOrigin;
}

// The zero vectors and the unit scale: the geometry library's identities.
KaGeVector2d KaIdFiler::rdVector2d()
{
  return KaGeVector2d();
}

KaGeVector3d KaIdFiler::rdVector3d()
{
  return KaGeVector3d::kIdentity;
}

KaGeScale3d KaIdFiler::rdScale3d()
{
  return KaGeScale3d();
}

void KaIdFiler::wrBool(bool) {}
void KaIdFiler::wrString(const KaString&) {}
void KaIdFiler::wrBytes(const void*, KaUInt32) {}
void KaIdFiler::wrInt8(KaInt8) {}
void KaIdFiler::wrUInt8(KaUInt8) {}
void KaIdFiler::wrInt16(KaInt16) {}
void KaIdFiler::wrInt32(KaInt32) {}
void KaIdFiler::wrInt64(KaInt64) {}
void KaIdFiler::wrDouble(double) {}
// A handle filed as a plain value is dropped like a number; it does not count as a reference.
void KaIdFiler::wrDbHandle(const KaDbHandle&) {}
void KaIdFiler::wrPoint2d(const KaGePoint2d&) {}
void KaIdFiler::wrPoint3d(const KaGePoint3d&) {}
void KaIdFiler::wrVector2d(const KaGeVector2d&) {}
void KaIdFiler::wrVector3d(const KaGeVector3d&) {}
void KaIdFiler::wrScale3d(const KaGeScale3d&) {}
