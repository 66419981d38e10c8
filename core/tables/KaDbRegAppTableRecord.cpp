/*
 * Describes the fields of a registered-application record once, as a list of steps, from which the
 * generic kadbDescribed functions set defaults and read and write DWG and DXF. During a DXF read
 * each group passes through dxfReadData, which notes the groups met; dxfInFields clears those
 * notes first and judges them afterwards.
 */
#include "KaDbRegAppTableRecord.h"
#include "KaDbRegAppTableRecordImpl.h"
#include "KaDbSymbolTableRecordDescription.h"
#include "KaDbDatabase.h"
#include "KaError_DuplicateRecordName.h"

// Must stand before the first use of the kadbDescribed functions for this record: C++ wants an
// explicit specialisation declared before anything would instantiate the general template.
template <>
struct KaDbClassDescription<KaDbRegAppTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbRegAppTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  // Leads the generic reader to the state kept in the implementation, the same one whose section
  // dxfReadData tests.
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
  // The extra byte: DWG carries it, DXF only sets it.
  static constexpr auto kSteps =
      std::tuple_cat(kaSymbolRecordSteps<KaDbRegAppTableRecord>(L"AcDbRegAppTableRecord"),
                     std::tuple(kaField<&Impl::m_extra, 0, KaDbDwgOp::kUInt8>("extra byte"),
                                kaField<&Impl::m_extra, 71, KaDbDwgOp::kNone>("extra byte from DXF", 0, kaReadOnly)));
  // Checked at compile time, so a description that breaks the rules stops the build instead of a
  // file read.
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DB_DEFINE_FIXED_MEMBERS(KaDbRegAppTableRecord, KaDbSymbolTableRecord, 67);

KaDbRegAppTableRecordImpl* KaDbRegAppTableRecordImpl::getImpl(const KaDbRegAppTableRecord* pRecord)
{
  return static_cast<KaDbRegAppTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

int KaDbRegAppTableRecordImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  // Tested before the group is handed on: a group 2 or 70 met ahead of the class's section does
  // not count as this class's name or flags.
  if (m_classDxfRead.section >= 0)
  {
    m_dxfSawName = m_dxfSawName || groupCode == 2;
    m_dxfSawFlags = m_dxfSawFlags || groupCode == 70;
  }
  const int res = kadbDescribedDxfReadData<KaDbRegAppTableRecord>(this, pFiler, groupCode, pData);
  // Tested again after the call, since handling this very group may have entered the section; once
  // set, the flag stays set for the rest of the read.
  m_dxfSawMarker = m_dxfSawMarker || m_classDxfRead.section >= 0;
  return res;
}

KaDbRegAppTableRecord::KaDbRegAppTableRecord() : KaDbSymbolTableRecord(new KaDbRegAppTableRecordImpl)
{
  kadbDescribedDefaults<KaDbRegAppTableRecord>(*KaDbRegAppTableRecordImpl::getImpl(this));
}

KaResult KaDbRegAppTableRecord::subErase(bool erasing)
{
  KaDbDatabase* pDb = database();
  // Only the record owned by the drawing's own table is protected. A record without an id or
  // owner, and any call that takes an erase back, goes on to the base.
  if (erasing && pDb && !objectId().isNull() && !ownerId().isNull() && ownerId() == pDb->getRegAppTableId() &&
      pDb->getRegAppAcadId() == objectId())
    return eCannotBeErasedByCaller;
  return KaDbSymbolTableRecord::subErase(erasing);
}

KaResult KaDbRegAppTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbRegAppTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRegAppTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbRegAppTableRecordImpl* pImpl = KaDbRegAppTableRecordImpl::getImpl(this);
  // The notes live in the implementation object, so without this reset a second read would be
  // judged by what the first one met.
  pImpl->m_dxfSawMarker = pImpl->m_dxfSawName = pImpl->m_dxfSawFlags = false;
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // A failed read keeps its own error, and a read that never entered the class's section is not
  // asked for a name or flags.
  if (res != eOk || !pImpl->m_dxfSawMarker)
    return res;
  if (!pImpl->m_dxfSawName)
    return eInvalidSymbolTableName;
  if (!pImpl->m_dxfSawFlags)
    return eInvalidSymTableFlag;
  return eOk;
}

void KaDbRegAppTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

void KaDbRegAppTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  // Goes straight to the base's R12 output, past the step list, so the extra byte plays no part
  // here.
  KaDbSymbolTableRecord::dxfOutFields_R12(pFiler);
}
