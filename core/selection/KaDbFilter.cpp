/*
 * Handles the part that index filters share in DXF, a subclass marker with no fields of its own,
 * and their save to old formats. Reading takes the base object first and then the marker, and
 * stops at the next marker so that a derived filter can go on from there.
 */
#include "KaDbFilter.h"
#include "KaDbDxfFiler.h"
#include "KaDbFilterImpl.h"
#include "KaDbProxySave.h"
#include "KaRxMembers.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbFilter, KaDbObject, KA_RX_NO_CONSTRUCTOR);

int KaDbFilterImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  // The common reading stops at the first subclass marker: what follows belongs to the classes.
  if (groupCode == 100)
    return kDxfStopReading;
  return KaDbObjectImpl::dxfReadData(pFiler, groupCode, pData);
}

bool KaDbFilterImpl::decomposeR14Object(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (version > KaDb::kDHL_R12)
    return true;
  kadbLeaveOutForSave(pObject, saveType, version, L" cannot hold it");
  return false;
}

bool KaDbFilterImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  // The order matters: once the filter has been left out of the save, the base decomposition is
  // not run on it.
  return decomposeR14Object(pObject, saveType, version) && KaDbObjectImpl::decomposeObject(pObject, saveType, version);
}

KaDbFilter::KaDbFilter() : KaDbObject(new KaDbFilterImpl) {}

KaDbFilter::KaDbFilter(KaDbFilterImpl* pImpl) : KaDbObject(pImpl) {}

KaResult KaDbFilter::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dxfInFields(pFiler);
  if (res != eOk)
    return res;
  // Groups under the marker are passed over, as the class has no fields; a missing marker is no
  // error.
  if (pFiler->atSubclassData(L"AcDbFilter"))
    KaDbFilterImpl::readOwnGroups(pFiler, [](int) {});
  return eOk;
}

void KaDbFilter::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbFilter");
}
