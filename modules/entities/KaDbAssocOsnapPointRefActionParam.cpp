/*
 * Files a point parameter in three marked parts: a head handled by kaAssocParamHeadStep, a
 * compound part and a snap part. The last two each have a reader and a writer for DWG and for DXF,
 * all working on the one record that getImpl gives. A DWG reader takes values by position alone,
 * so it must keep exactly the order of its writer. The accessors only read the record, while
 * decomposeForSave fits its head to the target version before the base class goes on with the
 * save.
 */
#include "KaDbAssocOsnapPointRefActionParam.h"
#include "KaDbAssocOsnapPointRefActionParamImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbAssocOsnapPointRefActionParamImpl;
using Param = KaDbAssocOsnapPointRefActionParam;

// Lists of the compound parameter whose entries no drawing has shown yet: only empty ones are filed.
constexpr const wchar_t* kMore = L"further parameters";

KaResult dwgInCompound(Param* pParam, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pParam);
  p->m_compoundVersion = pFiler->rdInt32();
  p->m_compoundStatus = pFiler->rdInt32();
  kaAssocDwgInOwnedIds(pFiler, p->m_params);
  // These are the counts of the two lists kMore speaks of. With a count other than 0 the entries'
  // layout is not known, so the position of the reference after them is not known either and the
  // read stops.
  if (pFiler->rdInt32() != 0 || pFiler->rdInt32() != 0)
    return eInvalidInput; // kMore
  p->m_compoundRef = pFiler->rdSoftPointerId();
  return eOk;
}

void dwgOutCompound(const Param* pParam, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pParam);
  pFiler->wrInt32(p->m_compoundVersion);
  pFiler->wrInt32(p->m_compoundStatus);
  kaAssocDwgOutOwnedIds(pFiler, p->m_params);
  // The two empty lists have no field in the record: the readers accept only 0 for them, so 0 is
  // all there is to write.
  pFiler->wrInt32(0);
  pFiler->wrInt32(0);
  pFiler->wrSoftPointerId(p->m_compoundRef);
}

KaResult dxfInCompound(Param* pParam, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pParam);
  KaDbAssocDxfCursor in(pFiler, L"AcDbAssocCompoundActionParam");
  p->m_compoundVersion = in.int32(90);
  p->m_compoundStatus = in.int32(90);
  in.ids(90, 360, p->m_params);
  // Takes the two counts that dxfOutCompound writes as 0, one call for each; without both calls
  // the cursor would not stand at the 330 reference.
  in.none(90, kMore);
  in.none(90, kMore);
  p->m_compoundRef = in.id(330);
  in.end();
  return eOk;
}

void dxfOutCompound(const Param* pParam, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pParam);
  pFiler->wrInt32(90, p->m_compoundVersion);
  pFiler->wrInt32(90, p->m_compoundStatus);
  kaAssocDxfOutOwnedIds(pFiler, p->m_params);
  pFiler->wrInt32(90, 0);
  pFiler->wrInt32(90, 0);
  pFiler->wrObjectId(330, p->m_compoundRef);
}

KaResult dwgInOsnap(Param* pParam, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pParam);
  p->m_osnapVersion = pFiler->rdInt32();
  // One byte in DWG but a 90 integer in DXF, so only the DXF reader has a range to check.
  p->m_osnapMode = pFiler->rdUInt8();
  p->m_nearParam = pFiler->rdDouble();
  return eOk;
}

void dwgOutOsnap(const Param* pParam, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pParam);
  pFiler->wrInt32(p->m_osnapVersion);
  pFiler->wrUInt8(p->m_osnapMode);
  pFiler->wrDouble(p->m_nearParam);
}

KaResult dxfInOsnap(Param* pParam, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pParam);
  KaDbAssocDxfCursor in(pFiler, L"ACDBASSOCOSNAPPOINTREFACTIONPARAM");
  p->m_osnapVersion = in.int32(90);
  const KaInt32 mode = in.int32(90);
  // Checked before the cast, which keeps only the low eight bits: 300 would silently become 44,
  // while 255 still fits.
  if (mode < 0 || mode > 255)
    in.fail(KaString().format(L"snap mode %d out of range", mode));
  p->m_osnapMode = static_cast<KaUInt8>(mode);
  p->m_nearParam = in.real(40);
  in.end();
  return eOk;
}

void dxfOutOsnap(const Param* pParam, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pParam);
  pFiler->wrInt32(90, p->m_osnapVersion);
  pFiler->wrInt32(90, p->m_osnapMode);
  pFiler->wrDouble(40, p->m_nearParam);
}
} // namespace

// DXF and DWG alike, in one order, under the markers of the parameter, of a compound parameter and of the
// snap: versions, status, name, the parameters (owned), a soft reference, the snap mode (DWG: a byte) and
// the near parameter.
template <>
struct KaDbClassDescription<KaDbAssocOsnapPointRefActionParam>
{
  using Base = KaDbObject;
  using Impl = KaDbAssocOsnapPointRefActionParamImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The order of the steps is the order of the data. The DXF readers of the compound and snap
  // parts open their cursors with the same names as the markers before them.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbAssocActionParam"), kaAssocParamHeadStep<Param, Impl>(),
                 kaMarker(L"AcDbAssocCompoundActionParam"),
                 kaCustom<Param>("compound", dwgInCompound, dwgOutCompound, dxfInCompound, dxfOutCompound),
                 kaMarker(L"ACDBASSOCOSNAPPOINTREFACTIONPARAM"),
                 kaCustom<Param>("snap", dwgInOsnap, dwgOutOsnap, dxfInOsnap, dxfOutOsnap));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbAssocOsnapPointRefActionParam, KaDbObject, L"AcDbAssocOsnapPointRefActionParam",
                                   L"ACDBASSOCOSNAPPOINTREFACTIONPARAM", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

KaDbAssocOsnapPointRefActionParam::KaDbAssocOsnapPointRefActionParam() : KaDbObject(new KaDbAssocOsnapPointRefActionParamImpl)
{
}

KaDbAssocOsnapPointRefActionParamImpl* KaDbAssocOsnapPointRefActionParamImpl::getImpl(
    const KaDbAssocOsnapPointRefActionParam* pObject)
{
  // The cast is not checked at run time; it holds because the constructor gives the base an object
  // of this Impl type.
  return static_cast<KaDbAssocOsnapPointRefActionParamImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAssocOsnapPointRefActionParamImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbAssocOsnapPointRefActionParam>(this, pFiler, groupCode, pData);
}

KaString KaDbAssocOsnapPointRefActionParam::name() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_name;
}

// Returns a copy of the list, so changes the caller makes to it do not reach the record.
std::vector<KaDbObjectId> KaDbAssocOsnapPointRefActionParam::params() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_params;
}

KaUInt8 KaDbAssocOsnapPointRefActionParam::osnapMode() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_osnapMode;
}

double KaDbAssocOsnapPointRefActionParam::nearParam() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_nearParam;
}

KaSmartPtr<KaDbObject> KaDbAssocOsnapPointRefActionParam::decomposeForSave(KaDb::DwgVersion version,
                                                                           KaDbObjectId& replacementId,
                                                                           bool& exchangeXData)
{
  // The head is changed in the object itself, not in a copy, so write access is asserted first.
  // For R12 and older the head stays as it is and only the base class acts.
  if (version > KaDb::kDHL_R12)
  {
    assertWriteEnabled(false, false);
    kaAssocParamHeadForSave(Impl::getImpl(this), version);
  }
  return KaDbObject::decomposeForSave(version, replacementId, exchangeXData);
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocOsnapPointRefActionParam)
