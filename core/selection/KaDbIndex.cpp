/*
 * Holds what block indexes have in common: the time of the last update, kept as local time, with
 * its DWG and DXF forms. The base class can be created on its own, but its rebuilds do nothing and
 * newIterator() throws, so a working index overrides them. KaDbIndexFilterManager stamps an index
 * with the drawing's TDUPDATE after a rebuild, and isUptoDate() compares that stamp with the
 * drawing's present value.
 */
#include "KaDbIndex.h"
#include "KaDbDatabase.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbFilteredBlockIterator.h"
#include "KaDbIndexImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbIndex, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbIndex), kKaRxObjAttach););

KaDbIndexImpl* KaDbIndexImpl::getImpl(const KaDbIndex* pIndex)
{
  return static_cast<KaDbIndexImpl*>(KaDbObjectImpl::getImpl(pIndex));
}

int KaDbIndexImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  if (groupCode == 100)
    return kDxfStopReading;
  return KaDbObjectImpl::dxfReadData(pFiler, groupCode, pData);
}

KaDbIndex::KaDbIndex() : KaDbObject(new KaDbIndexImpl) {}

KaDbIndex::KaDbIndex(KaDbIndexImpl* pImpl) : KaDbObject(pImpl) {}

KaSmartPtr<KaDbFilteredBlockIterator> KaDbIndex::newIterator(const KaDbFilter*) const
{
  throw KaError(eNotApplicable, KaString(L"an index of this class answers no filter"));
}

void KaDbIndex::rebuildFull(KaDbIndexUpdateData*) {}

void KaDbIndex::rebuildModified(KaDbBlockChangeIterator*) {}

void KaDbIndex::setLastUpdatedAt(const KaDbDate& time)
{
  assertWriteEnabled();
  KaDbIndexImpl::getImpl(this)->m_lastUpdated = time;
}

KaDbDate KaDbIndex::lastUpdatedAt() const
{
  assertReadEnabled();
  return KaDbIndexImpl::getImpl(this)->m_lastUpdated;
}

void KaDbIndex::setLastUpdatedAtU(const KaDbDate& time)
{
  assertWriteEnabled();
  // The caller's date is const, so a copy is converted; storing local time here lets both getters
  // work from the one field.
  KaDbDate local = time;
  local.universalToLocal();
  KaDbIndexImpl::getImpl(this)->m_lastUpdated = local;
}

KaDbDate KaDbIndex::lastUpdatedAtU() const
{
  assertReadEnabled();
  KaDbDate universal = KaDbIndexImpl::getImpl(this)->m_lastUpdated;
  universal.localToUniversal();
  return universal;
}

bool KaDbIndex::isUptoDate() const
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    return false;
  // An equal time counts as up to date: a stamp of 10:00 holds while TDUPDATE is 10:00 and fails
  // once it reads 10:01.
  return !(KaDbIndexImpl::getImpl(this)->m_lastUpdated < pDb->getTDUPDATE());
}

KaResult KaDbIndex::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  // The date follows the base object's data, as dwgOutFields() writes it; changing the order on
  // one side alone would misread the record.
  KaDbIndexImpl::getImpl(this)->m_lastUpdated.dwgIn(pFiler);
  return eOk;
}

void KaDbIndex::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dwgOutFields(pFiler);
  KaDbIndexImpl::getImpl(this)->m_lastUpdated.dwgOut(pFiler);
}

KaResult KaDbIndex::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbObject::dxfInFields(pFiler);
  if (res != eOk)
    return res;
  // Without the marker the stamp keeps the value it had.
  if (!pFiler->atSubclassData(L"AcDbIndex"))
    return eOk;
  KaDbIndexImpl* pImpl = KaDbIndexImpl::getImpl(this);
  KaDbFilterImpl::readOwnGroups(pFiler, [&](int code) {
    // Other codes are passed over. The reading ends at the next marker, so a group 40 of a derived
    // class is not taken for the stamp.
    if (code == 40)
      pImpl->m_lastUpdated.setJulianFraction(pFiler->rdDouble());
  });
  return eOk;
}

void KaDbIndex::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbObject::dxfOutFields(pFiler);
  pFiler->wrSubclassMarker(L"AcDbIndex");
  pFiler->wrDouble(40, KaDbIndexImpl::getImpl(this)->m_lastUpdated.julianFraction());
}
