#include "KaDbVXTableRecord.h"
#include "KaDbSymbolTableRecordDescription.h"
#include "KaDbVXTableRecordImpl.h"

namespace
{
using Impl = KaDbVXTableRecordImpl;

KaResult dwgInOn(KaDbVXTableRecord* pRecord, KaDbDwgFiler* pFiler)
{
  Impl::getImpl(pRecord)->setFlag(Impl::kViewportOn, pFiler->rdBool());
  return eOk;
}

void dwgOutOn(const KaDbVXTableRecord* pRecord, KaDbDwgFiler* pFiler)
{
  pFiler->wrBool(Impl::getImpl(pRecord)->isFlagSet(Impl::kViewportOn));
}

void dxfOutOn(const KaDbVXTableRecord* pRecord, KaDbDxfFiler* pFiler)
{
  pFiler->wrBool(290, Impl::getImpl(pRecord)->isFlagSet(Impl::kViewportOn));
}
} // namespace

template <>
struct KaDbClassDescription<KaDbVXTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbVXTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
  // The on state is bit 0x01 of the flags: group 290 is read back through group 70's byte.
  static constexpr auto kSteps = std::tuple_cat(
      kaSymbolRecordSteps<KaDbVXTableRecord>(L"AcDbVXTableRecord"),
      std::tuple(kaCustom<KaDbVXTableRecord>("viewport on", &dwgInOn, &dwgOutOn, nullptr, &dxfOutOn),
                 kaField<&Impl::m_viewportId, 338, KaDbDwgOp::kSoftPointerId>("viewport"),
                 kaField<&Impl::m_prevActiveId, 348, KaDbDwgOp::kHardPointerId>("previous active record")));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DB_DEFINE_FIXED_MEMBERS(KaDbVXTableRecord, KaDbSymbolTableRecord, 71);

KaDbVXTableRecordImpl* KaDbVXTableRecordImpl::getImpl(const KaDbVXTableRecord* pRecord)
{
  return static_cast<KaDbVXTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

int KaDbVXTableRecordImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  if (groupCode == 290 && m_classDxfRead.section >= 0)
  {
    setFlag(kViewportOn, static_cast<KaDbDxfFiler*>(pFiler)->rdBool());
    return 0;
  }
  return kadbDescribedDxfReadData<KaDbVXTableRecord>(this, pFiler, groupCode, pData);
}

// A save drops the records; the table is made again from the viewport entities where the version holds
// it. Until viewport entities are a class of their own nothing can make them again, so a DWG that holds
// the table keeps them as they are.
bool KaDbVXTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (saveType == KaDb::kDwg && version <= KaDb::kDHL_2000)
    return KaDbSymbolTableRecordImpl::decomposeObject(pObject, saveType, version);
  pObject->erase(true);
  return false;
}

void KaDbVXTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbSymbolTableRecordImpl::composeForLoad(pObject, saveType, version);
  if (m_id.isNull() || saveType != KaDb::kDwg || m_viewportId.isNull())
    return;
  // Until viewport entities are a class of their own they are carried with their data as read, on state
  // included: there is nothing to switch, and nothing is lost.
}

KaDbVXTableRecord::KaDbVXTableRecord() : KaDbSymbolTableRecord(new KaDbVXTableRecordImpl)
{
  Impl::getImpl(this)->setFlag(Impl::kViewportOn, true);
}

KaDbVXTableRecord::KaDbVXTableRecord(KaDbSymbolTableRecordImpl* pImpl) : KaDbSymbolTableRecord(pImpl) {}

bool KaDbVXTableRecord::isViewportOn() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->isFlagSet(Impl::kViewportOn);
}

void KaDbVXTableRecord::setViewportOn(bool on)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setFlag(Impl::kViewportOn, on);
}

KaDbObjectId KaDbVXTableRecord::viewportEntityId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_viewportId;
}

void KaDbVXTableRecord::setViewportEntityId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_viewportId = id;
}

KaDbObjectId KaDbVXTableRecord::prevActiveRecordId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_prevActiveId;
}

void KaDbVXTableRecord::setPrevActiveRecordId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_prevActiveId = id;
}

void KaDbVXTableRecord::setName(const KaString& name)
{
  assertWriteEnabled();
  Impl::getImpl(this)->setKeyName(name);
}

KaResult KaDbVXTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbVXTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbVXTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbVXTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
