/*
 * Files a named record to and from DWG and DXF, and guards its name when it is renamed or brought
 * back from erasure. The DWG form follows the steps of the class description, whose functions read
 * and write the flags and the external-reference block. In DXF the base writes just its marker;
 * the name and flags come from a shared function that concrete classes reach through their own
 * descriptions. The read states kept in the implementation hold only while a DXF read runs.
 */
#include "KaDbSymbolTableRecord.h"
#include "KaDbSymbolTableRecordDescription.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaError_DuplicateRecordName.h"
#include "KaDbSymUtil.h"

namespace
{
using Impl = KaDbSymbolTableRecordImpl;

// The flags of the record base in DWG: what a file of the version holds, else the whole byte.
KaResult dwgInFlags(KaDbSymbolTableRecord* pRecord, KaDbDwgFiler* pFiler)
{
  Impl* pImpl = Impl::getImpl(pRecord);
  // Filers that are not files carry the whole flags byte. Files up to 2004 hold three separate
  // values, of which the middle one gives its lowest bit; later files hold one 16-bit value with
  // the dependence in bit 0x100, and the other flags stay as they were. The branches must match
  // dwgOutFlags value for value, or all that follows is read out of step.
  if (pFiler->filerType() != KaDb::kFileFiler)
    pImpl->m_flags = pFiler->rdUInt8();
  else if (pFiler->dwgVersion() <= KaDb::kDHL_2004)
  {
    pImpl->setFlag(Impl::kReferenced, pFiler->rdBool());
    pImpl->setFlag(Impl::kResolved, (pFiler->rdInt16() & 1) != 0);
    pImpl->setFlag(Impl::kDependent, pFiler->rdBool());
  }
  else
    pImpl->setFlag(Impl::kDependent, (pFiler->rdInt16() & 0x100) != 0);
  return eOk;
}

void dwgOutFlags(const KaDbSymbolTableRecord* pRecord, KaDbDwgFiler* pFiler)
{
  const Impl* pImpl = Impl::getImpl(pRecord);
  if (pFiler->filerType() != KaDb::kFileFiler)
    pFiler->wrUInt8(pImpl->m_flags);
  else if (pFiler->dwgVersion() <= KaDb::kDHL_2004)
  {
    // Written as true whatever kReferenced holds, so a record read back from such a file has that
    // flag set.
    pFiler->wrBool(true);
    pFiler->wrInt16(pImpl->isFlagSet(Impl::kResolved) ? 1 : 0);
    pFiler->wrBool(pImpl->isFlagSet(Impl::kDependent));
  }
  else
    pFiler->wrInt16(pImpl->isFlagSet(Impl::kDependent) ? 0x100 : 0);
}

KaResult dwgInXrefBlock(KaDbSymbolTableRecord* pRecord, KaDbDwgFiler* pFiler)
{
  Impl::getImpl(pRecord)->m_xrefBlockId = pFiler->rdHardPointerId();
  return eOk;
}

void dwgOutXrefBlock(const KaDbSymbolTableRecord* pRecord, KaDbDwgFiler* pFiler)
{
  const Impl* pImpl = Impl::getImpl(pRecord);
  // A null id is written for a record that is not dependent, so a leftover block id does not reach
  // the output. The value itself cannot be left out, because dwgInXrefBlock reads one each time.
  pFiler->wrHardPointerId(pImpl->isFlagSet(Impl::kDependent) ? pImpl->m_xrefBlockId : KaDbObjectId());
}
} // namespace

// The order of the steps is the order of the DWG data. The two custom steps have null DXF
// functions, and so file nothing in DXF.
template <>
struct KaDbClassDescription<KaDbSymbolTableRecord>
{
  using Base = KaDbObject;
  using Impl = KaDbSymbolTableRecordImpl;
  using ImplBase = KaDbObjectImpl;
  // DXF: only the marker; the name and flags follow the concrete class's marker (kaSymbolRecordSteps).
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbSymbolTableRecord"), kaField<&Impl::m_name, 0, KaDbDwgOp::kString>("name"),
                 kaCustom<KaDbSymbolTableRecord>("flags", &dwgInFlags, &dwgOutFlags, nullptr, nullptr),
                 kaCustom<KaDbSymbolTableRecord>("xref block", &dwgInXrefBlock, &dwgOutXrefBlock, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSymbolTableRecord, KaDbObject,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbSymbolTableRecord), kKaRxObjAttach););

void kadbSymbolRecordNameAndFlagsDxfOut(const KaDbSymbolTableRecord* pRecord, KaDbDxfFiler* pFiler)
{
  const Impl* pImpl = Impl::getImpl(pRecord);
  const KaString name = pImpl->getDxfName();
  const KaRxClass* pClass = pRecord->isA();
  const KaString className = pClass ? pClass->name() : KaString();
  // An empty name is refused except for two kinds of record: a text style with flag 0x01 set, and
  // a VX record. The test comes before the first group is written, so a refused record leaves no
  // half of the pair behind.
  if (name.isEmpty() && !(className == L"AcDbTextStyleTableRecord" && pImpl->isFlagSet(0x01)) &&
      className != L"AcDbVXTableRecord")
    throw KaError(eInvalidSymbolTableName, L"empty name of a " + className);
  pFiler->wrString(2, name);
  // Block records write their flags with their own.
  if (className != L"AcDbBlockTableRecord")
    pFiler->wrInt16(70, static_cast<KaInt16>(pImpl->m_flags & 0xBF));
}

KaDbSymbolTableRecord::KaDbSymbolTableRecord() : KaDbSymbolTableRecord(new KaDbSymbolTableRecordImpl)
{
}

KaDbSymbolTableRecord::KaDbSymbolTableRecord(KaDbSymbolTableRecordImpl* pImpl) : KaDbObject(pImpl)
{
}

KaString KaDbSymbolTableRecord::getName() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->getName();
}

void KaDbSymbolTableRecord::setName(const KaString& name)
{
  assertWriteEnabled();
  // Decoding comes first, so that the check sees the characters that will be stored. A result of 0
  // or more is the position of the first bad character, as the error text uses it; the checked
  // name then goes to the implementation, which also renames the record in its table.
  const KaString decoded = name.isEmpty() ? name : KaDbSymUtil::decodeCifName(name);
  const int bad = Impl::verifyName(decoded, Impl::getImpl(this)->allowsLeadingStar());
  if (bad >= 0)
    throw KaError(eInvalidSymbolTableName, KaString().format(L"character %d of the name", bad));
  Impl::getImpl(this)->setName(decoded);
}

bool KaDbSymbolTableRecord::isDependent() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFlagSet(Impl::kDependent);
}

bool KaDbSymbolTableRecord::isResolved() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFlagSet(Impl::kResolved);
}

KaResult KaDbSymbolTableRecord::subErase(bool erasing)
{
  if (erasing)
    return eOk;
  // Only the return from erasure gets here. Another record may have taken the name in the
  // meantime, so a table that needs unique names is asked first, and the record stays erased on a
  // clash.
  KaSmartPtr<KaDbSymbolTable> pTable = Impl::getImpl(this)->ownerTable(KaDb::kForRead);
  if (!pTable.isNull() && KaDbSymbolTableImpl::getImpl(pTable.get())->needNameUnicity(this) &&
      pTable->has(Impl::getImpl(this)->getName()))
    return eDuplicateRecordName;
  return eOk;
}

void KaDbSymbolTableRecord::subSwapIdWith(const KaDbObjectId& otherId, bool swapXData, bool swapExtDict)
{
  // The ids are swapped first; the owner table is then told that its order no longer holds.
  KaDbObject::subSwapIdWith(otherId, swapXData, swapExtDict);
  KaSmartPtr<KaDbSymbolTable> pTable = Impl::getImpl(this)->ownerTable(KaDb::kForRead);
  if (!pTable.isNull())
    KaDbSymbolTableImpl::getImpl(pTable.get())->needSorting();
}

KaResult KaDbSymbolTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbSymbolTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbSymbolTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  // Section -1 means that the record's marker has not been met yet; dxfReadData sets it to 0 at
  // the marker. The state is reset after the read so that it does not keep pointing to this
  // record.
  pImpl->m_dxfRead = KaDbDxfReadState{-1, this};
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  pImpl->m_dxfRead = KaDbDxfReadState();
  return res;
}

void KaDbSymbolTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
  // A record of no concrete class writes the record part itself.
  if (isA() == desc())
  {
    pFiler->wrSubclassMarker(desc()->name());
    kadbSymbolRecordNameAndFlagsDxfOut(this, pFiler);
  }
}

KaResult KaDbSymbolTableRecord::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // R12 has no markers: every group is the record's own, as if its class's marker had been read.
  Impl* pImpl = Impl::getImpl(this);
  pImpl->m_dxfRead = KaDbDxfReadState{0, this};
  pImpl->m_classDxfRead = KaDbDxfReadState{0, this};
  KaResult res = eOk;
  // The states hold a pointer to this record, so they are cleared on the way out of a failed read
  // too, before the error goes on to the caller.
  try
  {
    res = KaDbObject::dxfInFields(pFiler);
  }
  catch (...)
  {
    pImpl->m_dxfRead = pImpl->m_classDxfRead = KaDbDxfReadState();
    throw;
  }
  pImpl->m_dxfRead = pImpl->m_classDxfRead = KaDbDxfReadState();
  return res;
}

void KaDbSymbolTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbSymbolRecordNameAndFlagsDxfOut(this, pFiler);
}
