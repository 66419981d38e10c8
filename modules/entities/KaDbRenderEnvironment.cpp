/*
 * Files the fog and environment image settings of a drawing as a flat list of fields, in DWG and
 * in DXF. The field table fixes names, group codes and order; layout() turns it into the one
 * layout that each record refers to from its construction. Both formats run through the single
 * "fields" step of the class description, so the filing methods do little more than check the open
 * mode. Reading DXF is the exception, since it must also prove that the groups reached the end of
 * the fields.
 */
#include "KaDbRenderEnvironment.h"
#include "KaDbRenderEnvironmentImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <iterator>

namespace
{
// In file order.
constexpr KaDbViewStyleLayout::Field kOwn[] = {
    {L"version", 90, false, false},
    {L"fog", 290, false, false},
    {L"fog background", 290, false, false},
    {L"fog red", 280, false, false},
    {L"fog green", 280, false, false},
    {L"fog blue", 280, false, false},
    {L"fog density near", 40, false, false},
    {L"fog density far", 40, false, false},
    {L"near distance", 40, false, false},
    {L"far distance", 40, false, false},
    {L"environment image", 290, false, false},
    {L"environment image file name", 1, false, false}};
// DWG files hold the fields of DXF in its order.
constexpr auto kOwnDwg = kaFieldsInOrder<std::size(kOwn)>();
} // namespace

// One section: its fields in file order (the kind's section of KaDbLaidOutObject is empty).
template <>
struct KaDbClassDescription<KaDbRenderEnvironment>
{
  using Base = KaDbObject;
  using Impl = KaDbRenderEnvironmentImpl;
  using ImplBase = KaDbObjectImpl;
  // Tells the generic DXF code which member of the record keeps the progress of a read.
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  // The fields are told apart by position: 290 serves three switches, 280 the three fog colour
  // parts and 40 four densities and distances. Swapping two rows of kOwn with the same code would
  // swap their values without any error.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbRenderEnvironment"),
      kaCustom<KaDbRenderEnvironment>("fields", kaLaidOutDwgIn<KaDbRenderEnvironment>, kaLaidOutDwgOut<KaDbRenderEnvironment>, nullptr, kaLaidOutDxfOutOwn<KaDbRenderEnvironment>));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRenderEnvironment, KaDbObject, L"AcDbRenderEnvironment", L"RENDERENVIRONMENT", KaDb::kDHL_2007, 0, 1024, L"SCENEOE", 0)

const KaDbViewStyleLayout& KaDbRenderEnvironment::layout()
{
  // A local static is ready even when a record is created during static initialisation, because
  // the record's constructor calls layout() itself.
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn), kOwnDwg.data(), kOwnDwg.size());
  return own;
}

KaDbRenderEnvironmentImpl::KaDbRenderEnvironmentImpl()
    : KaDbLaidOutObjectImpl(KaDbViewStyleLayout::none(), KaDbRenderEnvironment::layout(), 0, L"RENDERENVIRONMENT")
{
}

KaDbRenderEnvironmentImpl* KaDbRenderEnvironmentImpl::getImpl(const KaDbRenderEnvironment* pObject)
{
  return static_cast<KaDbRenderEnvironmentImpl*>(KaDbObjectImpl::getImpl(pObject));
}

// Passes one group to the generic reader, with the class as template argument so that it finds the
// description above.
int KaDbRenderEnvironmentImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbRenderEnvironment>(this, pFiler, groupCode, pData);
}

KaDbRenderEnvironment::KaDbRenderEnvironment() : KaDbLaidOutObject(new KaDbRenderEnvironmentImpl) {}

KaResult KaDbRenderEnvironment::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbRenderEnvironment::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRenderEnvironment::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbRenderEnvironmentImpl* p = KaDbRenderEnvironmentImpl::getImpl(this);
  // Starts the progress state afresh, so that dxfReadComplete() below speaks of this read alone.
  p->startDxfRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  if (res != eOk)
    return res;
  // Groups that stop short of the fields are not a form this layout knows: the object stays carried.
  return p->dxfReadComplete() ? eOk : eNotImplementedYet;
}

void KaDbRenderEnvironment::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
