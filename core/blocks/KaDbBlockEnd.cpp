/*
 * Writes nothing but its subclass marker after the common entity groups, since the closing marker
 * holds no data of its own.
 */
#include "KaDbBlockEnd.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityImpl.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbBlockEnd, KaDbEntity, 5);

KaDbBlockEnd::KaDbBlockEnd() : KaDbEntity(new KaDbEntityImpl) {}

void KaDbBlockEnd::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbEntity::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbBlockEnd");
}

KaResult KaDbBlockEnd::subGetGeomExtents(KaGeExtents3d&) const
{
  assertReadEnabled();
  return eInvalidExtents;
}
