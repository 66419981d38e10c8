/*
 * Files and serves an object that holds a class version and one block id. The step list in the
 * class description drives the DXF and DWG calls, while the public methods assert read or write
 * access and then go to the record that getImpl finds.
 */
#include "KaDbPurgePreventer.h"
#include "KaDbPurgePreventerImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

// DXF and DWG alike: the class version, then the block kept.
template <>
struct KaDbClassDescription<KaDbPurgePreventer>
{
  using Base = KaDbObject;
  using Impl = KaDbPurgePreventerImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // DWG values carry no group codes, so the order of these steps is the file order: the 16-bit
  // version comes first, then the block id. Swapping them would make the reader take the bytes of
  // one for the other.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbDynamicBlockPurgePreventer"),
                 kaField<&Impl::m_classVersion, 70, KaDbDwgOp::kInt16>("class version", 1),
                 kaField<&Impl::m_block, 340, KaDbDwgOp::kSoftPointerId>("block"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbPurgePreventer, KaDbDynamicBlockPurgePreventer, L"AcDbDynamicBlockPurgePreventer",
                                   L"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", KaDb::kDHL_2004, 0, 1153,
                                   L"ObjectDBX Classes", 0)

KaDbPurgePreventerImpl* KaDbPurgePreventerImpl::getImpl(const KaDbPurgePreventer* pObject)
{
  // The cast is not checked at run time; it holds because the constructor gives the base a
  // KaDbPurgePreventerImpl.
  return static_cast<KaDbPurgePreventerImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbPurgePreventerImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbPurgePreventer>(this, pFiler, groupCode, pData);
}

KaDbPurgePreventer::KaDbPurgePreventer() : KaDbDynamicBlockPurgePreventer(new KaDbPurgePreventerImpl)
{
  kadbDescribedDefaults<KaDbPurgePreventer>(*KaDbPurgePreventerImpl::getImpl(this));
}

void KaDbPurgePreventer::setBlockId(const KaDbObjectId& blockId)
{
  assertWriteEnabled();
  // The id is stored as given, a null one included; nothing is changed on the block itself.
  KaDbPurgePreventerImpl::getImpl(this)->m_block = blockId;
}

KaDbObjectId KaDbPurgePreventer::blockId() const
{
  assertReadEnabled();
  return KaDbPurgePreventerImpl::getImpl(this)->m_block;
}

KaInt16 KaDbPurgePreventer::classVersion() const
{
  assertReadEnabled();
  return KaDbPurgePreventerImpl::getImpl(this)->m_classVersion;
}

KaResult KaDbPurgePreventer::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbPurgePreventer::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbPurgePreventer::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbPurgePreventer::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
